// Component ownership and names, child order, geometry and resize events,
// scroll boxes, handler identity.
#include <QWidget>

#include "testsupport/gui_test_app.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

// Checks the links between components and controls and how they show in the Qt widgets behind
// them: names and ownership, child lists, bounds, scroll offsets. The owner given to a constructor
// and the Parent set afterwards are separate links, and some tests use one without the other. Many
// cases change a control through its properties, then compare Controls[], its bounds or a name
// lookup with the widget's parent, geometry or place in the stack. The two methods of Handlers
// share a signature and are not called; the event test only compares which object and method a
// handler names.
struct Handlers {
    void Over(TObject*, TObject*, int, int, TDragState, bool& a) { a = true; }
    void Other(TObject*, TObject*, int, int, TDragState, bool& a) { a = false; }
};

// Index of w among its parent's child widgets (Qt paints later ones on top).
int stackIndex(QWidget* w)
{
    // Good only for comparing widgets with the same parent: children() may hold objects that are
    // not widgets, so the number itself means little.
    return int(w->parentWidget()->children().indexOf(w));
}

TEST(ControlTree, ControlsListsGraphicChildrenFirstThenWindowedInStackingOrder)
{
    TForm form(nullptr);
    // Windowed and graphic controls are made in turn, so creation order (edit, image, panel,
    // label) differs from the expected image, label, edit, panel.
    auto* edit = new TEdit(&form);
    edit->Parent = &form;
    auto* image = new TImage(&form);
    image->Parent = &form;
    auto* panel = new TPanel(&form);
    panel->Parent = &form;
    auto* label = new TLabel(&form);
    label->Parent = &form;

    ASSERT_EQ(form.ControlCount(), 4);
    EXPECT_EQ(form.Controls[0], image);
    EXPECT_EQ(form.Controls[1], label);
    EXPECT_EQ(form.Controls[2], edit);
    EXPECT_EQ(form.Controls[3], panel);

    // Moving to the front or back stays within a control's own group: the image passes the label
    // but not the panel, and the edit passes the panel.
    edit->BringToFront();
    image->BringToFront();
    std::vector<TControl*> order;
    for (int i = 0; i < form.ControlCount(); ++i) order.push_back(form.Controls[i]);
    EXPECT_EQ(order, (std::vector<TControl*>{label, image, panel, edit}));

    // The back of the windowed group is index 2, behind the two graphic controls, not index 0.
    edit->SendToBack();
    EXPECT_EQ(form.Controls[2], edit);
    EXPECT_EQ(form.Controls[3], panel);

    // A graphic control brought to the front still paints below every windowed one.
    EXPECT_LT(stackIndex(image->Widget()), stackIndex(edit->Widget()));
    EXPECT_LT(stackIndex(label->Widget()), stackIndex(image->Widget()));
    EXPECT_LT(stackIndex(edit->Widget()), stackIndex(panel->Widget()));
}

// Each child added or shown takes its own place in the stack, whatever came
// before: the widgets stack in the order of Controls[], graphic ones under
// windowed ones, also for children that were hidden when others arrived.
TEST(ControlTree, AddedAndShownChildrenStackInTheOrderOfTheLists)
{
    TForm form(nullptr);
    std::vector<TControl*> made;
    for (int i = 0; i < 12; ++i) {
        // Panels are 1, 4, 7 and 10, the rest images; 2, 6 and 10 start hidden, so both kinds have
        // children that arrive unseen.
        TControl* c = i % 3 == 1 ? static_cast<TControl*>(new TPanel(&form)) : new TImage(&form);
        if (i % 4 == 2) c->Visible = false;
        c->Parent = &form;
        made.push_back(c);
    }
    auto expectstacked = [&](const char* when) {
        SCOPED_TRACE(when);
        // Comparing neighbours is enough, since the order of the whole list follows from them.
        for (int i = 1; i < form.ControlCount(); ++i)
            EXPECT_LT(stackIndex(form.Controls[i - 1]->Widget()), stackIndex(form.Controls[i]->Widget())) << i;
    };
    expectstacked("added");
    for (TControl* c : made) c->Visible = true;
    expectstacked("shown");
    // A panel goes to the front of the windowed group and an image to the back of the graphic one.
    // Hiding and showing the first image again must not lift it to the top.
    made[4]->BringToFront();
    made[3]->SendToBack();
    made[0]->Visible = false;
    made[0]->Visible = true;
    expectstacked("moved");
    // The front of the windowed group is also the end of the whole list.
    EXPECT_EQ(form.Controls[form.ControlCount() - 1], made[4]);
}

TEST(ControlTree, NamesAreUniquePerOwnerWithoutCase)
{
    TForm form(nullptr);
    auto* a = new TButton(&form);
    a->Name = "Button1";
    auto* b = new TButton(&form);
    EXPECT_THROW(b->Name = "BUTTON1", EComponentError);
    // The refused name must leave the old one in place, here the empty one.
    EXPECT_EQ(b->Name(), "");
    b->Name = "Button2";
    a->Name = "Button1";  // its own name again is fine
    EXPECT_EQ(form.FindComponent("button2"), b);
    EXPECT_EQ(form.FindComponent("nothing"), nullptr);

    // Another owner has its own names; a freed component gives its name back.
    TForm other(nullptr);
    auto* c = new TButton(&other);
    EXPECT_NO_THROW(c->Name = "Button1");
    delete a;
    EXPECT_EQ(form.FindComponent("Button1"), nullptr);
    EXPECT_NO_THROW(b->Name = "Button1");
    // Only b is left: a was deleted, and c counts for the other form.
    EXPECT_EQ(form.ComponentCount(), 1);

    // A renamed component is found by its new name only; one that changes
    // owner takes its name along.
    b->Name = "Renamed";
    EXPECT_EQ(form.FindComponent("BUTTON1"), nullptr);
    EXPECT_EQ(form.FindComponent("renamed"), b);
    auto* d = new TButton(&other);
    d->Name = "Moved";
    // The form takes d from its former owner, so the name must leave one lookup as it enters the
    // other.
    form.InsertComponent(d);
    EXPECT_EQ(form.FindComponent("MOVED"), d);
    EXPECT_EQ(other.FindComponent("Moved"), nullptr);
    auto* e = new TButton(&other);
    EXPECT_THROW(e->Name = "Button1", EComponentError) << "c still holds the name in the other form";
    form.RemoveComponent(d);
    EXPECT_EQ(form.FindComponent("Moved"), nullptr);
    // Once removed it has no owner, and it was never given a parent, so the test has to free it.
    delete d;
}

TEST(ControlTree, FreeingAParentFreesItsChildrenAndOwnedComponents)
{
    // Made with new so that it can be deleted in mid-test and the widgets looked at afterwards.
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    panel->Parent = form;
    // Owned by nobody, parented by the panel: the panel frees it.
    auto* inner = new TEdit(nullptr);
    inner->Parent = panel;
    // A QPointer turns null when its object is destroyed; a plain pointer would be left dangling
    // and could not be tested.
    QPointer<QWidget> innerWidget(inner->Widget());
    QPointer<QWidget> panelWidget(panel->Widget());
    delete form;
    EXPECT_TRUE(innerWidget.isNull());
    EXPECT_TRUE(panelWidget.isNull());
}

TEST(ControlTree, ReparentingMovesTheControlBetweenChildLists)
{
    TForm form(nullptr);
    auto* p1 = new TPanel(&form);
    p1->Parent = &form;
    auto* p2 = new TPanel(&form);
    p2->Parent = &form;
    auto* img = new TImage(&form);
    img->Parent = p1;
    img->SetBounds(5, 6, 7, 8);
    // The bounds were set under the first panel and must still hold in the second, where the
    // widget hangs from the client widget.
    img->Parent = p2;
    EXPECT_EQ(p1->ControlCount(), 0);
    ASSERT_EQ(p2->ControlCount(), 1);
    EXPECT_EQ(img->Widget()->parentWidget(), p2->ClientWidget());
    EXPECT_EQ(img->Widget()->geometry(), QRect(5, 6, 7, 8));
}

// A group box's children sit below its title; a radio group lays its buttons
// out on the box itself.
TEST(ControlTree, GroupBoxChildrenGoToTheClientAreaRadioGroupButtonsToTheBox)
{
    TForm form(nullptr);
    auto* box = new TGroupBox(&form);
    box->Parent = &form;
    box->Caption = "Size";
    auto* edit = new TEdit(&form);
    edit->Parent = box;
    edit->SetBounds(4, 5, 60, 21);
    // If both were the same widget, the parent check that follows could not tell them apart.
    ASSERT_NE(box->ClientWidget(), box->Widget());
    EXPECT_EQ(edit->Widget()->parentWidget(), box->ClientWidget());
    // Counted from the client area, so the title's height does not show in the position.
    EXPECT_EQ(edit->Widget()->pos(), QPoint(4, 5));

    auto* group = new TRadioGroup(&form);
    group->Parent = &form;
    group->Items()->Add("mm");
    group->Items()->Add("inch");
    // The items come first, as an index of 1 needs a second button to check.
    group->ItemIndex = 1;
    ASSERT_NE(group->Buttons(1), nullptr);
    EXPECT_EQ(group->ClientWidget(), group->Widget());
    EXPECT_EQ(group->Buttons(0)->Widget()->parentWidget(), group->Widget());
    EXPECT_FALSE(group->Buttons(0)->Checked());
    EXPECT_TRUE(group->Buttons(1)->Checked());
}

TEST(ControlGeometry, EachSizeChangeFiresOnResizeAfterTheNewBounds)
{
    TForm form(nullptr);
    auto* p = new TPanel(&form);
    p->Parent = &form;
    // Sized before the handler is set, so this change is not in the list.
    p->SetBounds(0, 0, 50, 50);
    std::vector<std::pair<int, int>> seen;
    // Reads the size back from the panel during the event, so the recorded pairs show that the new
    // bounds are already in place.
    p->OnResize = [&](TObject*) { seen.push_back({p->Width, p->Height}); };

    p->Width = 60;
    p->Height = 70;
    p->Left = 9;                 // a move is no resize
    p->SetBounds(9, 0, 60, 70);  // nothing changes
    p->SetBounds(1, 2, 30, 40);
    // Width and Height each give one event, hence {60, 50} and then {60, 70}. The last SetBounds
    // changes both at once and gives one event, not two.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{60, 50}, {60, 70}, {30, 40}}));
    EXPECT_EQ(p->Widget()->geometry(), QRect(1, 2, 30, 40));
}

TEST(ControlGeometry, AlignedChildrenFollowTheParent)
{
    TForm form(nullptr);
    auto* box = new TPanel(&form);
    box->Parent = &form;
    box->SetBounds(0, 0, 200, 100);
    auto* top = new TPanel(&form);
    top->Parent = box;
    top->Height = 20;
    // alTop keeps the height of 20 and takes the parent's width; the alClient panel gets the
    // remaining 100 - 20 = 80.
    top->Align = alTop;
    auto* rest = new TPanel(&form);
    rest->Parent = box;
    rest->Align = alClient;
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 200, 20));
    EXPECT_EQ(rest->BoundsRect(), Bounds(0, 20, 200, 80));
    // Nothing asks for a new layout here: the parent's resize alone has to widen the child.
    box->Width = 300;
    EXPECT_EQ(rest->BoundsRect(), Bounds(0, 20, 300, 80));
}

TEST(ScrollBox, ChildrenMoveInClientCoordinatesWhenTheBoxScrolls)
{
    TForm form(nullptr);
    auto* box = new TScrollBox(&form);
    box->Parent = &form;
    // With automatic scrolling off, the ranges set below stay as given instead of following the
    // children.
    box->AutoScroll = false;
    box->SetBounds(0, 0, 200, 150);
    box->HorzScrollBar()->Range = 1000;
    box->VertScrollBar()->Range = 800;
    auto* child = new TPanel(&form);
    child->Parent = box;
    child->SetBounds(300, 400, 20, 10);

    box->HorzScrollBar()->Position = 250;
    box->VertScrollBar()->Position = 100;
    // Left and Top are relative to the visible area: 300 - 250 = 50 and 400 - 100 = 300.
    EXPECT_EQ(child->Left(), 50);
    EXPECT_EQ(child->Top(), 300);
    EXPECT_EQ(child->Widget()->pos(), QPoint(50, 300));

    // A child placed while scrolled keeps the coordinates it was given.
    auto* second = new TPanel(&form);
    second->Parent = box;
    second->SetBounds(10, 10, 5, 5);
    box->HorzScrollBar()->Position = 0;
    // It was placed at 10 with the box scrolled by 250, so at position 0 it stands at 10 + 250 =
    // 260, while the first child is back at its 300.
    EXPECT_EQ(second->Left(), 260);
    EXPECT_EQ(child->Left(), 300);

    // Positions stop at the range.
    box->HorzScrollBar()->Position = 5000;
    EXPECT_EQ(box->HorzScrollBar()->Position(), box->HorzScrollBar()->MaxPosition());
    // The last position leaves one client width of the range in view. It is worked out from
    // ClientWidth, which need not equal the outer 200.
    EXPECT_EQ(box->HorzScrollBar()->MaxPosition(), 1000 - box->ClientWidth());
    box->HorzScrollBar()->Position = -5;
    EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
}

TEST(Events, MethodHandlersCompareByObjectAndMethod)
{
    // Two objects of one type, so that object and method can each be varied alone.
    Handlers h1, h2;
    TForm form(nullptr);
    auto* img = new TImage(&form);
    img->OnDragOver = MethodEvent(&h1, &Handlers::Over);
    // The right side is a newly built handler, so equality must rest on its target and not on
    // being the same instance.
    EXPECT_TRUE(img->OnDragOver == MethodEvent(&h1, &Handlers::Over));
    EXPECT_FALSE(img->OnDragOver == MethodEvent(&h2, &Handlers::Over));
    EXPECT_FALSE(img->OnDragOver == MethodEvent(&h1, &Handlers::Other));
    img->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
    // A lambda has no object and method to compare, so it differs from every method handler.
    EXPECT_FALSE(img->OnDragOver == MethodEvent(&h1, &Handlers::Over));
    img->OnDragOver = nullptr;
    EXPECT_TRUE(img->OnDragOver == nullptr);
}

TEST(ClassNames, AreThePlatformNames)
{
    TForm form(nullptr);
    // These controls get an owner but no parent: the class name needs no place on the form, and
    // the form frees them.
    const std::vector<std::pair<TControl*, const char*>> cases = {
        {&form, "TForm"},
        {new TPanel(&form), "TPanel"},
        {new TImage(&form), "TImage"},
        {new TPaintBox(&form), "TPaintBox"},
        {new TLabel(&form), "TLabel"},
        {new TEdit(&form), "TEdit"},
        {new TScrollBox(&form), "TScrollBox"},
        {new TListBox(&form), "TListBox"},
    };
    // The calls go through TControl pointers, so the name has to come from the object's real type.
    for (const auto& [c, name] : cases) EXPECT_EQ(c->ClassName(), name);
}

}  // namespace
