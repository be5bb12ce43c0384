// An area below may not reach the window.
#include "ui/formmain.h"
