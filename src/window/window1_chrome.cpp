// The strips' buttons and fields are enabled only while the pointer is
// over them: a pass at start-up enables and then disables them all once,
// and each control's pointer-enter and pointer-exit switch it.

#include "window/window1.h"

QList<QWidget *> Window1::stripControls(int roles) const
{
    // The two button strips, with what each control takes part in.
    constexpr int P = StripEnablingPass, O = StripSizedAtOpen, W = StripSizedByWidth;
    constexpr int T = StripButton | StripTopBand, B = StripButton | StripBottomBand, H = StripHiddenInMiddle;
    const std::pair<QWidget *, int> table[] = {
        {versionnumber, T | P | O | W},     {librarybutton, T | H | P | O | W},
        {textbutton, T | H | P | O | W},    {htmlbutton, T | H | P | O | W},
        {rawbutton, T | H | P | O | W},     {airbutton, B | H | P | O | W},
        {findbox, T | H | P},               {findbutton, T | H | P | O | W},
        {replacebox, T | H | P},            {replacebutton, T | H | P},
        {previewbutton, B | H | P | O | W}, {outputbutton, B | H | O | W},
        {savebutton, B | H | P | O | W},    {uploadbutton, B | H | P | O | W},
        {wordcount, T | H | P | W},         {nextbutton, B | H | P},
        {prevbutton, B | H | P},            {tocbutton, B | H | P | O | W},
        {chaptermenu, B | H | P | O | W},   {fivetabs1, B | P | O | W},
        {fivetabs2, B | P | O | W},         {fivetabs3, B | P | O | W},
        {fivetabs4, B | P | O | W},         {fivetabs5, B | P | O | W},
        {showurl, H | O | W},               {Listbox1, P},
    };
    QList<QWidget *> out;
    for (const auto &[control, has] : table) {
        if (has & roles)
            out.append(control);
    }
    return out;
}

namespace {
void enablingStep(Window1 *w, bool on)
{
    for (QWidget *c : w->stripControls(Window1::StripEnablingPass))
        c->setEnabled(on);
    if (QWidget *f = w->focusWidget())
        f->clearFocus();
}
}  // namespace

void Window1::timerenabledtrue_Action(ModeTimer *)
{
    enablingStep(this, true);
}

void Window1::timerenabledfalse_Action(ModeTimer *)
{
    enablingStep(this, false);
}

#define VAXO_HOVER_ENABLES(name, Type)                   \
    void Window1::name##_MouseEnter(Type *c) { c->setEnabled(true); } \
    void Window1::name##_MouseExit(Type *c) { c->setEnabled(false); }
VAXO_HOVER_CONTROLS(VAXO_HOVER_ENABLES)
#undef VAXO_HOVER_ENABLES
