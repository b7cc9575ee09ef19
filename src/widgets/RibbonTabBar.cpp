#include "RibbonTabBar.h"
