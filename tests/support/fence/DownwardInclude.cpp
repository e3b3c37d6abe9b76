// Must compile: io/ui sees the model folders it stands on (tools/ through io/).
#include "io/VectorWriter.h"
#include "tools/EditContext.h"
