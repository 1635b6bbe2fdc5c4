// The template manager "上传"/"下载": the catalogue of the template
// service (categories, the templates of a category or a customer, the
// customer search, a template's details and thumbnail) and the commands that
// add, replace and delete templates. Template upload shows it with flag 1,
// template download with flag 2; on OK they read templateid (and dir).
//
// The service's address is the setting TEMPLATE/server of design.ini (for
// example "http://templates.example.com"); thumbnails come from
// TEMPLATE/thumbserver, by default the same host on port 9966. With no
// address set nothing is requested.
#pragma once

#include "vcl/vcl_gui.h"

class TIdHTTP;

class TUploadfrm : public TForm {
public:
    explicit TUploadfrm(TComponent* AOwner);
    ~TUploadfrm() override;
    String ClassName() const override { return "TUploadfrm"; }

    int flag = 0;       // 1 upload mode, 2 download mode
    String catid;
    String templateid;  // digits, or empty
    String dir;         // digits ("yyyymmdd") or digits/yyyymmdd
    double PageWidth = 0;
    double PageHeight = 0;
    TStringList* CatLines = nullptr;   // null until the categories arrived
    TStringList* TmpLines = nullptr;
    TStringList* UserLines = nullptr;

    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    TEdit* TemplateName = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr,
              *ComboBox5 = nullptr;
    TGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    TEdit* search = nullptr;
    TListBox *ListBox1 = nullptr, *ListBox2 = nullptr;
    TImage* Image1 = nullptr;
    TButton *AddBtn = nullptr, *Confirm = nullptr, *Del = nullptr, *Cancel = nullptr;
    TTimer* Timer1 = nullptr;

    void FormShow(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void searchChange(TObject* Sender);
    void searchEnter(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void ListBox2Click(TObject* Sender);
    void CancelClick(TObject* Sender);
    void DelClick(TObject* Sender);
    void ConfirmClick(TObject* Sender);
    void AddBtnClick(TObject* Sender);

    // "http://host/includes/gettavik.php" + query, empty without a server.
    String serviceurl(const String& query) const;
    // The categories request of start-up; false (and logged) when it failed.
    bool fetchcategories();
    // The shared client (the main window's, or the dialog's own without one).
    TIdHTTP& http();
    // A POST to the service with these Accept and Content-Type headers; the
    // reply as text. An error without a server address.
    String post(const String& query, const String& accept, const String& contenttype, const std::string& body = {});

private:
    void reloadcategory();
    String customerid() const;
    String newfolder() const;
    TIdHTTP* own_ = nullptr;
};
