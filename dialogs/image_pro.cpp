// The picture dialog and the picture loading of the picture commands.
#include <QWidget>  // vcl/controls.h needs the complete QWidget

#include <filesystem>

#include "dialogs/image_pro.h"

TImagePro* ImagePro = nullptr;

TImagePro::TImagePro(TComponent* AOwner) : TForm(AOwner)
{
    Name = "ImagePro";
    Caption = "图片属性";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetClientWidth(260);
    SetClientHeight(170);
    const char* names[3] = {"RadioButton1", "RadioButton2", "RadioButton3"};
    const char* captions[3] = {"等比例", "自动充满", "自适应"};
    // The three arrays run in parallel: index 1 makes RadioButton2 with its caption at y 44. No
    // button is checked here, so the choice has to be preset before showing.
    TRadioButton** radios[3] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (int i = 0; i < 3; ++i) {
        *radios[i] = MakeControl<TRadioButton>(this, this, names[i], 20, 14 + i * 30, 200, 22);
        (*radios[i])->Caption = captions[i];
    }
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 70, 132, 85, 26);
    ConfirmBtn->Caption = "确定";
    ConfirmBtn->OnClick = [this](TObject*) { ModalResult = mrOk; };
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 165, 132, 85, 26);
    CancelBtn->Caption = "取消";
    CancelBtn->Cancel = true;
    CancelBtn->OnClick = [this](TObject*) { ModalResult = mrCancel; };
}

String staticpicturefilter()
{
    // Captions and patterns alternate between bars. The first literal ends with a bar because the
    // two are joined, and without it the pairs would shift.
    return "JPG Image (*.jpg)|*.jpg|GIF Image (*.gif)|*.gif|PNG Image (*.png)|*.png|JPG Image (*.jpeg)|*.jpeg|"
           "Bitmaps (*.bmp)|*.bmp|Tiff Images (*.tif)|*.tif|Tiff Images (*.tiff)|*.tiff";
}

bool loadpicture(const String& path, TPicture& picture)
{
    std::error_code ec;
    // The error code overload reports a bad path as false instead of throwing; folders are refused
    // too.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.qt().toStdString()), ec)) return false;
    // Loading goes into a temporary, so `picture` keeps its old content on every path that returns
    // false.
    TPicture loaded;
    try {
        loaded.LoadFromFile(path);
    } catch (const Exception&) {
        return false;
    }
    // A load that raises nothing but yields no image also counts as a failure.
    if (!loaded.Graphic() || loaded.Graphic()->Empty()) return false;
    picture.Assign(&loaded);
    return true;
}
