#include "mvc/controller/ApplicationController.h"

// ApplicationController is complete in its header: its hooks are empty until an
// application's own controller fills them.
