// Help menu: the manual viewer and the about box.
#include "app/ui/zunMainForm.h"

#include "tools/ui/zunAboutForm.h"
#include "tools/ui/zunDialogExec.h"
#include "tools/ui/zunHelpForm.h"

void TForm1Zunfor::menuHelpManualOnlineClick()
{
    // One viewer per window, kept while the window lives; found by name, it needs no member.
    auto* viewer =
        findChild<TForm12ZunHelp*>(QStringLiteral("Form12ZunHelp"), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new TForm12ZunHelp(m_helpDir, this);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void TForm1Zunfor::menuHelpVersionClick()
{
    TForm2About box(this);
    Zun::execDialog(&box);
}
