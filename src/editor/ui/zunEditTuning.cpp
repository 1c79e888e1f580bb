#include "editor/ui/zunEditTuning.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>

namespace Zun {

namespace {

QAccessibleInterface* editorAccessible(const QString&, QObject* object)
{
    if (object && object->inherits("QsciScintillaBase"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

} // namespace

long tunedModEventMask()
{
    // Everything but the after-change notices and the flags that would let them through.
    constexpr long performed = QsciScintillaBase::SC_PERFORMED_USER |
                               QsciScintillaBase::SC_PERFORMED_UNDO |
                               QsciScintillaBase::SC_PERFORMED_REDO |
                               QsciScintillaBase::SC_MULTISTEPUNDOREDO |
                               QsciScintillaBase::SC_LASTSTEPINUNDOREDO |
                               QsciScintillaBase::SC_MULTILINEUNDOREDO |
                               QsciScintillaBase::SC_STARTACTION;
    return QsciScintillaBase::SC_MODEVENTMASKALL &
           ~(QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
             performed);
}

void tuneForLargeDocuments(QsciScintillaBase* editor)
{
    // Installed after QScintilla's own factory (set up by the first editor), so that it is
    // asked first.
    static const bool installed = [] {
        QAccessible::installFactory(editorAccessible);
        return true;
    }();
    Q_UNUSED(installed)
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, tunedModEventMask());
}

} // namespace Zun
