// Colour sets: selecting the current set and colouring editors, output lists and the
// project tree with it.
#include "app/ui/zunMainForm.h"

#include "documents/ui/zunAppPage.h"
#include "editor/ui/zunEditPage.h"
#include "editor/ui/zunEditRuler.h"
#include "tools/ui/zunListBox.h"

#include <QAbstractItemView>
#include <QVariant>

using namespace Zun;

namespace {

QColor toColour(int value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | colourRgb(value)));
}

void paint(QWidget* w, int background, int text)
{
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, toColour(background));
        p.setColor(g, QPalette::Text, toColour(text));
    }
    w->setPalette(p);
}

} // namespace

void TForm1Zunfor::procSetDefaultColors()
{
    // Each built-in set from kDefaultColourSet through 6 is stored at ColorSets[number + 1];
    // procSelectColor reads the built-in range with the same offset, so the two must change
    // together.
    for (int number = kDefaultColourSet; number <= 6; ++number)
        ColorSets[number + 1] = builtinColourSet(number);
}

void TForm1Zunfor::procSelectColor(int index)
{
    // The built-in range reads the copies made by procSetDefaultColors, which must therefore have
    // run first; any other index goes to selectColourSet with the extension groups that
    // procSetAppOption loaded.
    if (index >= kDefaultColourSet && index <= 6)
        CurrentColors = ColorSets[index + 1];
    else
        CurrentColors = selectColourSet(index, m_extGroups);
}

void TForm1Zunfor::procApplyOutputColors()
{
    // Own output colours from the settings replace the set's colours; both lists then take one
    // pair, whereas the set has separate keys for the search results and the clip history.
    if (m_settings.outColorsOwn) {
        paint(ListBoxZunSearchResult, m_settings.outBackColor, m_settings.outTextColor);
        paint(ListBoxZunClipHistory, m_settings.outBackColor, m_settings.outTextColor);
        return;
    }
    paint(ListBoxZunSearchResult, colour(CurrentColors, ColourKey::OutBackgrnd),
          colour(CurrentColors, ColourKey::OutTextGen));
    paint(ListBoxZunClipHistory, colour(CurrentColors, ColourKey::ClpBackgrnd),
          colour(CurrentColors, ColourKey::ClpTextGen));
}

void TForm1Zunfor::procApplyProjectColors()
{
    // Each of the three colours comes from the settings when prjColorsOwn is set, otherwise from
    // CurrentColors, which applyPageColours has already chosen.
    const bool own = m_settings.prjColorsOwn;
    const int background =
        own ? m_settings.prjBackColor : colour(CurrentColors, ColourKey::PrjBackgrnd);
    const int text = own ? m_settings.prjTextColor : colour(CurrentColors, ColourKey::PrjTextGen);
    const int lines = own ? m_settings.prjLineColor : colour(CurrentColors, ColourKey::PrjTreeLine);
    // Every tab page of the tree control is coloured, with every item view found under it, not
    // only the visible page.
    for (int i = 0; i < PageControlZunTree->count(); ++i)
        for (QAbstractItemView* tree :
             PageControlZunTree->widget(i)->findChildren<QAbstractItemView*>()) {
            paint(tree, background, text);
            // The tree draws its own lines and expand signs in this colour.
            tree->setProperty("treeLineColor", toColour(lines));
        }
}

void TForm1Zunfor::applyEditorColours(TZunEdit* edit)
{
    // CurrentColors is replaced here, so it keeps the set of whichever editor was coloured last.
    procSelectColor(edit->ColorIndex);
    edit->applyColours(CurrentColors);
    if (TZunRulerPanel* ruler = TZunRulerPanel::of(edit))
        ruler->setColours(CurrentColors);
}

void TForm1Zunfor::applyPageColours()
{
    procRefresh();
    // The sub editor goes first so that CurrentColors ends with the main editor's set, which the
    // output lists and project tree below then use; with no page at all the default set is used.
    if (subEdit())
        applyEditorColours(subEdit());
    if (mainEdit())
        applyEditorColours(mainEdit());
    else if (!currentPage())
        procSelectColor(kDefaultColourSet);
    procApplyOutputColors();
    procApplyProjectColors();
}
