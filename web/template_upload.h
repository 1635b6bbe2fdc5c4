// Template upload: the open design becomes a template of the template
// service. The template manager registers it (dir, templateid); the design
// is rendered for its first record by a preview job, its pages and those of
// the background PDF become JPEG pictures (Ghostscript, 384 dpi), the
// pictures, the background and the image elements' pictures go to the
// template file server, and the texts and pictures are described to the
// service's "?a=add".
//
// Work files in the program folder: print0.pdf in the job folder, and in template/ the
// page pictures "<n>.jpg" and "<n>p.jpg", "back.pdf", and for each image
// element "0<i>_<j>.jpg" (its source) and "0<i>_<j>_s.jpg" (as shown), i the
// page index and j the control index, so names stay unique across pages.
#pragma once

#include <vector>

#include "vcl/vcl.h"

class TSmartForm;
class TMyTrans;

VCL_EXCEPTION(ETemplateUploadError, Exception)

// The menu command "上传模版": the template manager in upload mode, then the
// upload of the template registered there. Cancelled: nothing changes.
void templateuploadcommand(TSmartForm& main);

// The upload of the open design as template `templateid` in `dir` (both as
// the template manager checked them; checked again). Raises an Exception
// with a clear message when a step cannot finish (the job wrote no PDF
// within its bound, a page picture is missing, a picture cannot be copied,
// the transfer failed, the service answered with an error); returns false
// when the output job did not start (it told the user why).
bool uploadtemplate(TSmartForm& main, const String& dir, const String& templateid);

// The description objects of one text element and one image element, as the
// service's "?a=add" reads them: every value a JSON string.
String uploadtextobject(const String& propertytext, const String& templateid, const String& cmyk,
                        const String& text, const String& fontcolor, int fontsize, const String& fontname,
                        int textstype, int align, double x, double y, int page, double w, double h);
String uploadimageobject(const String& templateid, const String& path, double x, double y, int page, double w,
                         double h);
// Objects joined by ","; more than one enclosed in square brackets.
String uploadlist(const std::vector<String>& objects);
// "#rrggbb" of a CMYK text "c_m_y_k" (percentages); empty when it does not read.
String uploadfontcolor(const String& cmyk);
// A number with "." whatever the locale: at most 15 significant digits.
String uploadnumber(double v);
