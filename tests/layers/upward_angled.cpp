// Angle brackets do not hide an upward include.
#include <savegame/profilesession.h>
