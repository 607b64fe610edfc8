// The strips' buttons and fields are enabled only while the pointer is
// over them: a pass at start-up enables and then disables them all once,
// and each control's pointer-enter and pointer-exit switch it.

#include "window/window1.h"

QList<QWidget *> Window1::stripControls(int roles) const
{
    // The two button strips, with what each control takes part in.
    constexpr int S = StripButton, P = StripEnablingPass, O = StripSizedAtOpen, W = StripSizedByWidth;
    const std::pair<QWidget *, int> table[] = {
        {versionnumber, S | P | O | W}, {librarybutton, S | P | O | W},
        {textbutton, S | P | O | W},    {htmlbutton, S | P | O | W},
        {rawbutton, S | P | O | W},     {airbutton, S | P | O | W},
        {findbox, S | P},               {findbutton, S | P | O | W},
        {replacebox, S | P},            {replacebutton, S | P},
        {previewbutton, S | P | O | W}, {outputbutton, S | O | W},
        {savebutton, S | P | O | W},    {uploadbutton, S | P | O | W},
        {wordcount, S | P | W},         {nextbutton, S | P},
        {prevbutton, S | P},            {tocbutton, S | P | O | W},
        {chaptermenu, S | P | O | W},   {fivetabs1, S | P | O | W},
        {fivetabs2, S | P | O | W},     {fivetabs3, S | P | O | W},
        {fivetabs4, S | P | O | W},     {fivetabs5, S | P | O | W},
        {showurl, O | W},               {Listbox1, P},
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
