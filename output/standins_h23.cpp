/*
 * MPDFPrint reports success on each call and counts it globally.
 */
#include "output/standins_h23.h"

#include "app/smartform.h"

int standinmpdfprintcalls = 0;

bool TSmartForm::MPDFPrint()
{
    ++standinmpdfprintcalls;
    return true;
}
