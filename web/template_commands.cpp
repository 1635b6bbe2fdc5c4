// The template manager's commands of the main window.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "app/i18.h"
#include "app/smartform.h"
#include "web/template_download.h"

void TSmartForm::bindtemplatewebcommands()
{
    NDownLoad->OnClick = [this](TObject*) { templatedownloadcommand(*this); };
    // The English interface has no template commands; the upload command
    // stays hidden until it is built.
    NDownLoad->Visible = i18reader().language() != "en";
}
