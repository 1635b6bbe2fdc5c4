#include "model/element_names.h"

#include "vcl/controls.h"

int freenumber(const TComponent* owner, std::initializer_list<String> prefixes, int number)
{
    if (!owner) return number;
    // Each taken number is a component, so the search ends within
    // ComponentCount steps.
    for (;; ++number) {
        bool taken = false;
        for (const String& prefix : prefixes)
            if (owner->FindComponent(prefix + IntToStr(number))) {
                taken = true;
                break;
            }
        if (!taken) return number;
    }
}

String uniquename(const TComponent* owner, const String& prefix, int number)
{
    return prefix + IntToStr(freenumber(owner, {prefix}, number));
}
