// The code property dialog over every code kind of an opened template, at
// 100 % and 200 %: confirmed as it opened, the element's saved node is byte
// for byte what it was and the element stays where it was; with values typed
// into its boxes, exactly those attributes change (a barcode's height with
// its bar height, font size and text distance), as typed, and they stay so
// through the next click on the element, the property grid and a reopening
// of the dialog.
#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/tests/code_window.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/qrcode.h"
#include "template/tests/roundtrip/design_props.h"
#include "template/write_forms.h"

namespace {

using codetest::Attrs;
using codetest::Props;

class CodeUntouched : public codetest::CodeWindow {
public:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("design.vdp"); }
    QByteArray save()
    {
        form->vdpfilename = String(path());
        form->savexml();
        return designcompare::readfile(path());
    }
    // The element of that number on the shown page.
    TControl* element(int id)
    {
        TWinControl* page = form->getscrollbox();
        for (int i = 0; page && i < page->ControlCount(); ++i) {
            TControl* c = page->GetControl(i);
            const Props p = props(c);
            if (p.count("id") && p.at("id") == std::to_string(id) && p.count("l")) return c;
        }
        return nullptr;
    }
    void zoom(const char* text)
    {
        form->ComboBox3->ItemIndex = form->ComboBox3->Items()->IndexOf(text);
        ASSERT_GE(form->ComboBox3->ItemIndex, 0);
        form->ComboBox3Change(form->ComboBox3);
    }
    template <class E>
    E* make(int id)
    {
        auto* e = place<E>(100, 100, 200, 200);
        e->id = id;
        return e;
    }
};

// One kind: the element as a template brings it, what the user types for
// the typed half, and the attributes that typing gives (worked out from the
// node before, for a barcode's height).
struct Kind {
    std::string name;
    std::function<TControl*(CodeUntouched&, int id)> make;
    std::function<Attrs(TBardataBind*, const Attrs& before)> type;
};

// The height a barcode takes from its bar height, font size and text distance.
std::string foreground(const Attrs& before, double bh, int points, double offseth)
{
    const QStringList box = QString::fromStdString(before.at("foreground")).split(',');
    const double h = bh + 0.4 + double(float(points * 25.4 / 72)) + offseth;
    return tplwrite::box(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), h).toStdString();
}

// A one-dimensional code of that type and data, with a stored height that
// its bar height, font size and text distance do not add up to.
std::function<TControl*(CodeUntouched&, int)> barcode(int type, const char* data,
                                                      std::function<void(TMyCode*)> more = {})
{
    return [=](CodeUntouched& t, int id) -> TControl* {
        auto* c = t.make<TMyCode>(id);
        c->FBarcodeType = type;
        c->FCaption = data;
        c->l = 6, c->t = 29, c->w = 48, c->h = 10.5;
        c->bh = 6.5;
        c->fontsize = 8;
        c->FFont->Size = 8;
        c->offseth = 1;
        c->offsetx1 = 0.5;
        c->thin = 0.33;
        c->forecolor = "0_0_0_100";
        c->codecolor = "0_0_0_100";
        c->PDF417ECLevel = 2;
        if (more) more(c);
        return c;
    };
}

// The sizes a user types into a barcode's boxes.
Attrs typeBarcodeSizes(TBardataBind* d, const Attrs& before)
{
    Attrs a;
    d->bhEdit->Text = "16";
    d->BarfontSize->Text = "10";
    d->offseth->Text = "1.5";
    d->offsetx1->Text = "2.25";
    a["bh"] = "16";
    a["fontsize"] = "10";
    a["offseth"] = "1.5";
    a["offsetx1"] = "2.25";
    a["foreground"] = foreground(before, 16, 10, 1.5);
    // A fixed module width can be typed too (the automatic one is no box).
    if (d->NarrowValue->Enabled) {
        d->NarrowValue->Text = "0.4";
        a["thin"] = "0.4";
    }
    return a;
}

std::vector<Kind> kinds()
{
    std::vector<Kind> out;
    // Every type of the list, with data its symbology carries.
    const char* data[29] = {"4006381333931", "96385074",       "52495",     "53",          "036000291452",
                            "01234565",      "CODE-39",        "Code39ext", "TAVIK-2026",  "ABC123",
                            "Abc123",        "123456",         "0109501101530003", "9771234567003",
                            "9783161484100", "A123456A",       "123",       "12345678",    "15400141288763",
                            "123456",        "12345",          "12345",     "CODE93",      "1234",
                            "1234",          "PDF-417",        "123-45",    "12345",       "(01)09501101530003"};
    for (int type = 0; type < 29; ++type)
        out.push_back({std::string("barcode ") + kCodeTypeNames[type], barcode(type, data[type]), typeBarcodeSizes});

    out.push_back({"Code 128, automatic module width",
                   barcode(8, "AUTO-128", [](TMyCode* c) { c->autothin = 1; }), typeBarcodeSizes});
    out.push_back({"Code 128, outlined, grid of colours, right aligned",
                   barcode(8, "OUT-128",
                           [](TMyCode* c) {
                               c->pathwidth = "0.25";
                               c->outcolor = "0_100_0_0";
                               c->cols = 2;
                               c->codecolor = "0_0_0_100:100_0_0_0";
                               c->codecolorarr[1] = TColor(0xFFFF00);
                               c->BarcodeAlign = 2;
                               c->horizscaling = 90;
                               c->offset = "2";
                               c->overprintfill = true;
                               c->hasText = false;
                           }),
                   typeBarcodeSizes});
    out.push_back({"Code 128, font size 8.5",
                   barcode(8, "HALF-128", [](TMyCode* c) { c->fontsize = 8.5; }), typeBarcodeSizes});
    out.push_back({"Code 128 bound to a field no source holds",
                   barcode(8, "BOUND-128", [](TMyCode* c) { c->colname = "code"; }), typeBarcodeSizes});
    out.push_back({"PDF417 of automatic size and level",
                   barcode(kPdf417Type, "PDF-AUTO",
                           [](TMyCode* c) {
                               c->rows = 0;
                               c->cols = 0;
                               c->PDF417ECLevel = 0;
                           }),
                   typeBarcodeSizes});

    auto drug = [](int autothin, const char* colname) {
        return [=](CodeUntouched& t, int id) -> TControl* {
            auto* m = t.make<TMonCode>(id);
            m->l = 20, m->t = 40, m->w = 60, m->h = 20;
            m->caption = "81234567890123456789";
            m->colname = colname;
            m->fontname = "Arial";
            m->fontsize = "8";
            m->thin = 0.33;
            m->autothin = autothin;
            m->offseth = 0.5;
            return m;
        };
    };
    auto typeDrug = [](TBardataBind* d, const Attrs&) {
        Attrs a;
        d->BarfontSize->Text = "9";
        a["fontsize"] = "9";
        if (d->NarrowValue->Enabled) {
            d->NarrowValue->Text = "0.4";
            a["thin"] = "0.4";
        }
        return a;
    };
    out.push_back({"drug code", drug(0, ""), typeDrug});
    out.push_back({"drug code, automatic width, bound", drug(1, "code"), typeDrug});

    auto qr = [](int qrtype, std::function<void(TQrCode*)> more = {}) {
        return [=](CodeUntouched& t, int id) -> TControl* {
            auto* q = t.make<TQrCode>(id);
            q->l = 100, q->t = 52, q->w = 30, q->h = 30;
            q->qrtype = qrtype;
            q->caption = "https://tavik.example/q";
            q->forecolor = "0_0_0_100";
            q->backcolor = "0_0_0_0";
            q->squarecolor = "0_0_0_100";
            q->gradientcolor = "255_0_0";
            q->BackColor = clWhite;
            q->GradientColor = TColor(0xFF0000);
            q->randomnum = 3;
            q->randomcolor = "0_0_255:255_0_0:0_255_0";
            q->randomcolorarr[0] = TColor(0xFF0000);
            q->randomcolorarr[1] = TColor(0x0000FF);
            q->randomcolorarr[2] = TColor(0x00FF00);
            q->cols = q->rows = 2;
            q->crosscolor = "0_0_255:255_0_0:255_0_255:0_0_0";
            q->shapetype = 1;
            q->Level = 1;
            if (more) more(q);
            q->setdata(q->caption);
            return q;
        };
    };
    auto typeLevel = [](TBardataBind* d, const Attrs&) {
        d->LevelBox->ItemIndex = 3;
        return Attrs{{"level", "3"}};
    };
    out.push_back({"QR normal", qr(qrnormal), typeLevel});
    out.push_back({"QR gradient, round", qr(qrgradient, [](TQrCode* q) { q->shapetype = 2; q->GradientDirect = 1; }),
                   typeLevel});
    out.push_back({"QR random", qr(qrrandom), typeLevel});
    out.push_back({"QR cross", qr(qrcross), typeLevel});
    out.push_back({"QR cross random, GS1, overprinted",
                   qr(qrrandomcross,
                      [](TQrCode* q) {
                          q->gs1 = 1;
                          q->caption = "(01)09501101530003";
                          q->overfillprint1 = 1;
                      }),
                   typeLevel});
    out.push_back({"QR without random colours or shape",
                   qr(qrnormal,
                      [](TQrCode* q) {
                          q->randomnum = 0;
                          q->randomcolor = "";
                          q->shapetype = 0;
                          q->color_colname = "colour";
                      }),
                   typeLevel});

    auto randqr = [](int qrtype, const char* colname) {
        return [=](CodeUntouched& t, int id) -> TControl* {
            auto* r = t.make<TRandQr>(id);
            r->l = 45, r->t = 10, r->w = 30, r->h = 30;
            r->caption = "0001";
            r->colname = colname;
            r->url = "https://tavik.example/q?c=";
            r->qrtype = qrtype;
            r->Level = 1;
            r->randomnum = 0;
            r->randomcolor = "";
            r->cols = r->rows = 2;
            r->crosscolor = "0_0_255:255_0_0:255_0_255:0_0_0";
            r->setdata();
            return r;
        };
    };
    auto typeRandLevel = [](TBardataBind* d, const Attrs&) {
        d->LevelBox->ItemIndex = 2;
        return Attrs{{"level", "2"}};
    };
    out.push_back({"random-colour QR, cross", randqr(qrcross, ""), typeRandLevel});
    out.push_back({"random-colour QR, random, bound", randqr(qrrandom, "serial"), typeRandLevel});

    auto matrix = [](int ver, const char* gs1, const char* caption) {
        return [=](CodeUntouched& t, int id) -> TControl* {
            auto* m = t.make<TMatrxCode>(id);
            m->l = 10, m->t = 10, m->w = 25, m->h = 25;
            m->caption = caption;
            m->gs1 = gs1;
            m->ver = ver;
            m->forecolor = "0_100_100_0";
            m->ForeColor = TColor(0x0000FF);
            m->setdata(m->caption);
            return m;
        };
    };
    auto typeVersion = [](TBardataBind* d, const Attrs&) {
        d->VersionCombo->ItemIndex = 12;
        return Attrs{{"ver", "12"}};
    };
    out.push_back({"Data Matrix", matrix(0, "0", "DM-001"), typeVersion});
    out.push_back({"Data Matrix 32 x 32, GS1", matrix(10, "1", "(01)09501101530003"), typeVersion});
    return out;
}

TEST_F(CodeUntouched, ConfirmedAsOpenedTheNodeStaysAndTypedValuesAreStoredAsTyped)
{
    const std::vector<Kind> all = kinds();
    // The elements as a template brings them: made, saved and opened again.
    for (size_t i = 0; i < all.size(); ++i) all[i].make(*this, 8000 + int(i));
    save();
    const QByteArray design = designcompare::readfile(path());
    for (const char* z : {"100%", "200%"}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(design);
        file.close();
        form->openxml(String(path()));
        zoom(z);
        for (size_t i = 0; i < all.size(); ++i) {
            const Kind& k = all[i];
            const int id = 8000 + int(i);
            SCOPED_TRACE(k.name + " at " + z);
            TControl* e = element(id);
            ASSERT_NE(e, nullptr);
            pick(e);
            const QByteArray before = nodeOf(save(), id);
            ASSERT_FALSE(before.isEmpty());
            const Props shown = props(e);
            boxes.clear();

            open(e, [this] { d()->ConfirmBtn->Click(); });
            EXPECT_EQ(int(d()->ModalResult), int(mrOk));
            EXPECT_EQ(designcompare::propdiff(shown, props(e)), "");
            EXPECT_EQ(nodeOf(save(), id), before);

            Attrs want = attrsOf(before);
            open(e, [this, &k, &want] {
                for (const auto& [key, v] : k.type(d(), want)) want[key] = v;
                d()->ConfirmBtn->Click();
            });
            EXPECT_EQ(int(d()->ModalResult), int(mrOk));
            // The property grid's check (as the grid is left, a while after
            // the click) and the next click on the element take the
            // element's new size as it is.
            datetime = Now() - 2.0 / 86400;
            form->ValueListEditor1Validate(form->ValueListEditor1, 0, 0, "", "");
            pick(e);
            EXPECT_EQ(attrsOf(nodeOf(save(), id)), want);
            if (auto* c = dynamic_cast<TMyCode*>(e)) {
                String shownHeight;
                open(e, [this, &shownHeight] {
                    shownHeight = d()->bhEdit->Text;
                    d()->CancelBtn->Click();
                });
                EXPECT_EQ(shownHeight, String("16"));
                EXPECT_EQ(c->Height, form->mmtoscreen(c->h * bl, false));
            }
            // Nothing said but the saves' own message (the data fits each symbology).
            std::erase(boxes, geti18("382").toStdString());
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
    }
}

}  // namespace
