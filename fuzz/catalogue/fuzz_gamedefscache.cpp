// Feeds arbitrary bytes as the kept copy of an installed game's definitions: once as they are, and
// once with the checksum the file ends in made right, so that the reader behind the checksum is
// fuzzed too.
#include "archives/cityhash.h"
#include "catalogue/gamedefscache.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    kvn::GameDefinitionsFromCacheBytes(bytes, QStringLiteral("key"));
    const std::uint64_t checksum = kvn::archives::CityHash64(bytes.constData(), std::size_t(bytes.size()));
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((checksum >> shift) & 0xff));
    kvn::GameDefinitionsFromCacheBytes(bytes, QStringLiteral("key"));
    return 0;
}
