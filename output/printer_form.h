// The output dialog "输出...": printer or jet device, data source, records,
// serial numbers by quantity, copies, rotation, blank pages and pages per
// file. The main window's output commands set `flag` and show it modally;
// the export and print buttons build the job's data table (Updatedata) and
// close it with OK. The commands, the job and the job's events read its
// controls directly, so the controls are its data model.
#pragma once

#include <functional>

#include "vcl/vcl_gui.h"

class TPrinterFrm : public TForm {
public:
    explicit TPrinterFrm(TComponent* AOwner);
    String ClassName() const override { return "TPrinterFrm"; }

    int flag = 0;          // 1 print, anything else export
    double wastebl = 0.15; // paper waste of the cost estimate
    int sample = 0;        // 1 while a sample is made (no serial columns)

    TGroupBox *GroupBox1 = nullptr, *GroupBox3 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    TLabel* PrintLabel = nullptr;   // "n/total" of a running job
    TComboBox* ComboBox1 = nullptr; // printer: the jet device (when configured), then the CUPS queues
    TButton* PrtProperty = nullptr;
    TEdit* CopyEdt = nullptr;
    TComboBox* RotateBox = nullptr;
    TButton *SuspendBtn = nullptr, *StopBtn = nullptr, *PrintBtn = nullptr;
    TButton *AddDb = nullptr, *DelDb = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    TComboBox* ComboBox2 = nullptr; // record mode: 0 all, 1 first, 2 selected
    TEdit* Edit1 = nullptr;         // record range ("1...", "1,4,7-12")
    TButton* SelectBtn = nullptr;
    TEdit* percnt = nullptr;        // pages per output file
    TEdit* step = nullptr;          // step of an open range
    TComboBox *SeqBox = nullptr, *SeqnumBox = nullptr;  // serial and quantity fields
    TEdit* AddNum_Edt = nullptr;    // extra quantity in percent
    TCheckBox *SpaceChk = nullptr, *DigitalChk = nullptr, *CheckBox1 = nullptr;
    TButton* SampleBtn = nullptr;
    TEdit *PreNum = nullptr, *PostNum = nullptr;
    TButton *ExportPDFBtn = nullptr, *PreviewBtn = nullptr, *Cancel = nullptr;

    void FormShow(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    // Shows the chosen CUPS queue's own options; changes nothing.
    void PrtPropertyClick(TObject* Sender);
    void SelectBtnClick(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void AddDbClick(TObject* Sender);
    void DelDbClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void ExportPDFBtnClick(TObject* Sender);
    // Marks the records the range field names in the record browser.
    void Edit1Exit(TObject* Sender);
    // The browser's marks made anew from the range field (and the step):
    // false, with the message, when the range does not read.
    bool markrecords();

    // Turns the dialog's settings into the job's data table: 0 go on, -1
    // stay open (cancelled, or a record whose quantity or serial does not
    // read, with a message naming it).
    int Updatedata();
    void PrintBtnClick(TObject* Sender);
    void PreviewBtnClick(TObject* Sender);
    void SampleBtnClick(TObject* Sender);
    void SuspendBtnClick(TObject* Sender);
    void StopBtnClick(TObject* Sender);
    void SeqBoxChange(TObject* Sender);
    void SeqnumBoxChange(TObject* Sender);

    // Starts the jet controller (when design.ini names one and tiff > 1) and
    // connects the main window's link to it; Label5 shows the state.
    void jetconnect();
    // Whether Label5 tells the jet link: a jet device is configured and its
    // entry (the first) is chosen, or no printer is chosen at all.
    bool jetchosen() const;
    // Label5 tells the chosen printer's state: the jet link's for the jet
    // device; for a CUPS queue "就绪" while it is started and takes jobs,
    // else "脱机" (stopped, refusing jobs, not offered, no scheduler).
    void showstate();
    // The print line tells the last print job's state as CUPS keeps it now
    // and, while the dialog is shown, follows it until the job has ended.
    void followjob();
    // The printer the user chose or printed on: chosen again at the next
    // showing while the spooler still offers it, in place of the default.
    String chosenprinter;
    // The web label-task call of a print from the task tab: true when the
    // print may go on.
    bool labeltask();
    // design.ini [JET] controller names the controller program (in the
    // program's folder unless it is a full path); after starting it the
    // connect waits this long.
    int jetstartms = 1000;

    // The "PRINT"/"tarnwell" setting read at construction (0 when it is not
    // a whole number).
    int tarnwell = 0;

    // Where the queue options are shown; tests replace it. Arguments: the
    // queue's name and its options, one per line.
    std::function<void(const String&, const String&)> showoptions;

    // The cost estimate of an offset job (the plate plan and the cost
    // window's figures): -1 when the job cannot be planned (with a message).
    int CalcData(int mode);

private:
    void captions();
    TTimer* stoptimer = nullptr;  // closes the dialog once a stopped job has ended
    TTimer* jobtimer = nullptr;   // follows the last print job while the dialog is shown
};
extern TPrinterFrm* PrinterFrm;

// A serial's prefix and number part: split at the first "-", else at the
// first "_", else (shorter than 10 characters) where the rest first reads as
// a number, else before the last 9 characters. False when the number part
// does not read as a number.
bool splitserial(const String& serial, String& prefix, String& number);
// The prefix followed by `value` zero-padded (or cut) to `width` digits.
String nextserial(const String& prefix, int width, long long value);
// The pages of a quantity text: the ceiling of its arithmetic value, raised
// by `percentage` percent and rounded up again. False when the text is not
// a well-formed expression or its value is negative or too large.
bool quantityvalue(const String& text, int percentage, long long& qty);
