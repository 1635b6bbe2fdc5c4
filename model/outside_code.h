#pragma once
// The design-page control of a code element whose symbol the outside 2-D
// code encoder makes at output time. It holds the element's geometry, its
// binding and the encoder parameters; it draws no preview.
//
// The parameters come from design.ini [WECODE]: "appid_id" (default empty),
// "d" and "c" (whole numbers, no default: a missing or malformed one raises
// EConvertError naming the section and the key, and the element is not
// made). The application key is a secret: it comes from the credentials file
// (base/credentials.h, section "WECODE", key "app_key"), never from design.ini
// or a template, and this control writes it to no log and no window.
#include "vcl/extctrls.h"

class TWeCode : public TImage {
public:
    explicit TWeCode(TComponent* owner);
    ~TWeCode() override;
    String ClassName() const override { return "TWeCode"; }

    static int gid;

    String colname;
    double w = 0, h = 0, l = 0, t = 0;
    String app_id;
    String app_secret;  // never logged, shown or stored in a template
    String wdatapath;   // the encoder's data file, relative to the program folder
    int d = 0;
    int cx = 0, cy = 0;  // both from "c"
    int bit_per_point = 8;
    String expstr;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    int id = 0;
};
