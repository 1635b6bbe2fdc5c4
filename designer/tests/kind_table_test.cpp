// The designer's class of each element kind agrees with what the objects
// say they are: elementas<E> casts statically on the table's word, so a
// class paired with the wrong kind would hand out a wrong pointer.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>

#include "designer/kind_table.h"
#include "designer/tests/wecode_settings.h"
#include "model/datamatrix_code.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/myshape.h"
#include "model/mytrans.h"
#include "model/outside_code.h"
#include "model/qrcode.h"
#include "model/random_pattern.h"
#include "model/shape_image.h"
#include "testsupport/qt_app.h"
#include "vcl/extctrls.h"

namespace {

using Classes = std::tuple<TMyTrans, TRichImage, TMyImage, TCurveImage, TMyShape, TShapeImage, TMyCode, TMonCode,
                           TQrCode, TRandQr, TMatrxCode, TRandLine, TRandGrid, TWeCode>;

// Whether `o` passes as each class of the list: only as its own.
template <class... E>
std::string passesas(TControl* o, std::tuple<E...>*)
{
    std::string out;
    ((out += elementas<E>(o) ? std::string(typeid(E).name()) + " " : ""), ...);
    return out;
}

template <class... E>
void eachclass(std::tuple<E...>*, std::set<ElementKind>& kinds, TComponent* owner)
{
    auto check = [&](auto* made) {
        using C = std::remove_pointer_t<decltype(made)>;
        const ElementKindEntry* entry = elementkind(made);
        ASSERT_NE(entry, nullptr) << made->ClassName().toStdString();
        EXPECT_EQ(entry->kind, ElementClass<C>::kind) << made->ClassName().toStdString();
        EXPECT_EQ(passesas(made, static_cast<Classes*>(nullptr)), std::string(typeid(C).name()) + " ")
            << made->ClassName().toStdString();
        kinds.insert(ElementClass<C>::kind);
    };
    (check(new E(owner)), ...);
}

TEST(KindTable, EachElementClassIsItsKindAndPassesAsNoOther)
{
    testsupport::ensureQtApplication("designer_tests");
    testsupport::ProgramFolder folder;
    ASSERT_TRUE(addwecodesettings(folder));
    TComponent owner(nullptr);
    std::set<ElementKind> kinds;
    eachclass(static_cast<Classes*>(nullptr), kinds, &owner);
    EXPECT_EQ(kinds.size(), elementkindcount) << "a kind without its class, or a class given twice";
    // A plain picture on a page is no element.
    auto* other = new TImage(&owner);
    EXPECT_EQ(passesas(other, static_cast<Classes*>(nullptr)), "");
    EXPECT_EQ(elementas<TMyTrans>(static_cast<TControl*>(nullptr)), nullptr);
}

}  // namespace
