// The mixed-imposition dialog "混合拼版": record counts and places of up to
// six varieties, checked against the record count of the data source. A
// stand-alone modal dialog; a caller reads the twelve edits after OK.
#pragma once

#include "vcl/vcl_gui.h"

class TMix : public TForm {
public:
    explicit TMix(TComponent* AOwner);
    String ClassName() const override { return "TMix"; }
    TLabel* Label7 = nullptr;
    TLabel* Label1 = nullptr;   // Label1 .. Label6: row captions
    TLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    TEdit *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr,
          *Edit16 = nullptr;   // record counts
    TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
          *Edit6 = nullptr;    // places
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    // The count edit of row k (1-6) changed.
    void CountChange(int k);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);

private:
    TEdit* counts_[6] = {};
    TEdit* places_[6] = {};
};
extern TMix* Mix;
