#include "fuzz/FuzzSupport.h"
