// The template manager's commands of the main window.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "base/i18.h"
#include "app/smartform.h"
#include "web/template_download.h"
#include "web/template_upload.h"

void TSmartForm::bindtemplatewebcommands()
{
    NUpload->OnClick = [this](TObject*) { templateuploadcommand(*this); };
    NDownLoad->OnClick = [this](TObject*) { templatedownloadcommand(*this); };
    // The English interface has no template commands.
    const bool shown = i18reader().language() != "en";
    NUpload->Visible = shown;
    NDownLoad->Visible = shown;
}
