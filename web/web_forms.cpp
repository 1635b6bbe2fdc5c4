#include "web/web_forms.h"

// The windows of this folder are defined with their code (template_manager.cpp,
// platform_login.cpp).
