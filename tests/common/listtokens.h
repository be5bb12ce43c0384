// The tokens behind the window's list entries: the cargo and company lists show the game's names
// ("Roofing felt", "Nord Crown"), while saves and the program's records hold the tokens.
#pragma once

#include "catalogue/cargos.h"
#include "ui/itemroles.h"

#include <QComboBox>

namespace kvntest {

// The cargo token of entry Index of the cargo list; empty without a cargo.
inline QString CargoTokenAt(const QComboBox *Box, int Index)
{
    const kvn::TCargoInfo *cargo = kvn::ItemPointer<kvn::TCargoInfo>(Box, Index, kvn::kCargoInfoRole);
    return cargo ? cargo->CargoName() : QString();
}

inline QString SelectedCargoToken(const QComboBox *Box)
{
    return CargoTokenAt(Box, Box->currentIndex());
}

// The entry of the cargo list that carries the cargo Token; -1 when none does.
inline int CargoEntryOf(const QComboBox *Box, const QString &Token)
{
    for (int i = 0; i < Box->count(); ++i)
        if (CargoTokenAt(Box, i) == Token)
            return i;
    return -1;
}

// The company token of entry Index of a company list.
inline QString CompanyTokenAt(const QComboBox *Box, int Index)
{
    return Box->itemData(Index, kvn::kCompanyTokenRole).toString();
}

} // namespace kvntest
