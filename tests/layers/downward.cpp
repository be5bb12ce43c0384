// The area itself, the areas below, the system and third parties.
#include "catalogue/distances.h"
#include "shared/encoding.h"
#include <siicodec/siicodec.h>
#include <sys/stat.h>
#include <QtCore/QString>
#include <openssl/evp.h>
