#include "platform/display/Sprite.h"
