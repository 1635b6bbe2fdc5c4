// The picture dialog: how a variable picture fills its box. And the picture
// loading that the picture commands share.
#pragma once

#include "vcl/vcl_gui.h"

class TImagePro : public TForm {
public:
    explicit TImagePro(TComponent* AOwner);
    String ClassName() const override { return "TImagePro"; }
    TRadioButton* RadioButton1 = nullptr;  // 等比例: option 0
    TRadioButton* RadioButton2 = nullptr;  // 自动充满: option 1
    TRadioButton* RadioButton3 = nullptr;  // 自适应: option 2
    TButton* ConfirmBtn = nullptr;
    TButton* CancelBtn = nullptr;
};
extern TImagePro* ImagePro;

// The open dialog's filter for a picture file.
String staticpicturefilter();

// Loads a picture file into `picture`: false, and `picture` unchanged, when
// the path is no regular file (a FIFO would never answer) or does not decode
// to a non-empty picture.
bool loadpicture(const String& path, TPicture& picture);
