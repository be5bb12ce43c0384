// Feeds arbitrary bytes to the reading of one map's learnt distances ("maps/<key>/distances.dat"):
// what is read must be plausible, come back the same once written and read again, and learning a
// save on top of it must keep every value plausible.
#include "catalogue/distances.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    if (Size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
    constexpr qint64 now = 1765976231;
    kvn::TLearntDistances::TReadReport report;
    kvn::TLearntDistances learnt = kvn::TLearntDistances::Parse(bytes, now, &report);
    if (report.Accepted < learnt.Count())
        __builtin_trap();
    for (const auto &key : learnt.SortedKeys()) {
        const kvn::TLearntDistance *value = learnt.Find(key.first, key.second);
        if (!value || value->KM < 1 || value->KM > kvn::kMaxPlausibleKm || value->SaveTime < 0 ||
            value->SaveTime > now + kvn::TLearntDistances::kFutureSlackSeconds || key.first == key.second)
            __builtin_trap();
    }
    const QByteArray written = learnt.Serialise();
    kvn::TLearntDistances::TReadReport again;
    if (kvn::TLearntDistances::Parse(written, now, &again).Serialise() != written || again.Damaged())
        __builtin_trap();

    static const QStringList compiled{QStringLiteral("berlin,hamburg,289,0"), QStringLiteral("calais,dover,120,90")};
    const auto compiledTable = kvn::TDistanceTable::Build(compiled, nullptr, nullptr);
    const std::vector<kvn::TLearnedDistance> offers{{QStringLiteral("berlin"), QStringLiteral("hamburg"), 300, 0},
                                                    {QStringLiteral("berlin"), QStringLiteral("berlin"), 10, 0},
                                                    {QStringLiteral("a"), QStringLiteral("b"), 1000000000, 0}};
    learnt.Learn(kvn::SummariseOffers(offers), now, compiledTable.get());
    const auto table = kvn::TDistanceTable::Build(compiled, &learnt, nullptr);
    for (const auto &e : table->Entries())
        if (e.Distance() > kvn::kMaxPlausibleKm)
            __builtin_trap();
    return 0;
}
