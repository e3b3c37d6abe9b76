// Must not compile: io/ui does not depend on tools/ui, so its include root has no tools/ui/.
#include "tools/ui/MandalaController.h"
