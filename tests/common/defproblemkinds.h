// The name of a definition problem's kind, for tests that compare the problems a read reports.
#pragma once

#include "catalogue/gamedefsreader.h"

#include <QString>

namespace kvntest {

inline QString DefProblemKindName(kvn::TDefProblemKind Kind)
{
    using kvn::TDefProblemKind;
    switch (Kind) {
    case TDefProblemKind::CannotRead:
        return QStringLiteral("CannotRead");
    case TDefProblemKind::NotText:
        return QStringLiteral("NotText");
    case TDefProblemKind::TooLarge:
        return QStringLiteral("TooLarge");
    case TDefProblemKind::Syntax:
        return QStringLiteral("Syntax");
    case TDefProblemKind::IncludeMissing:
        return QStringLiteral("IncludeMissing");
    case TDefProblemKind::IncludeTooDeep:
        return QStringLiteral("IncludeTooDeep");
    case TDefProblemKind::IncludeCycle:
        return QStringLiteral("IncludeCycle");
    case TDefProblemKind::OverBudget:
        return QStringLiteral("OverBudget");
    case TDefProblemKind::Redefined:
        return QStringLiteral("Redefined");
    case TDefProblemKind::DamagedArchive:
        return QStringLiteral("DamagedArchive");
    }
    return {};
}

} // namespace kvntest
