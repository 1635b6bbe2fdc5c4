/*
 * Frees a job from the top down: deleting the pages runs each page's destructor, which deletes its
 * element records.
 */
#include "model/pages.h"

#include "vcl/classes.h"

// Parentheses matter here: braces would make a vector of two entries.
hpage::hpage() : rowcnt(rowcntsize, 0) {}

hpage::~hpage()
{
    // A shared table is only forgotten, since the main window still uses it.
    if (!sharedtable) delete m_pDataTable;
    m_pDataTable = nullptr;
    delete colnamelist;
    colnamelist = nullptr;
    if (object) {
        for (int i = 0; i < count; ++i) {
            delete object[i];
            object[i] = nullptr;
        }
        delete[] object;
    }
    count = 0;
    object = nullptr;
}

hpages::~hpages()
{
    if (page) {
        for (int i = 0; i < count; ++i) {
            delete page[i];
            page[i] = nullptr;
        }
        delete[] page;
    }
    if (pageobj) {
        for (int i = 0; i < objcnt; ++i) {
            delete pageobj[i];
            pageobj[i] = nullptr;
        }
        delete[] pageobj;
    }
    page = nullptr;
    pageobj = nullptr;
}
