#pragma once
// The window's place as the settings keep it ("[form dim]": top, left, width, height).
// The position is the frame's top-left corner, the one a move restores; the size is the
// client area's, the one a resize restores. Storing anything else makes the window creep
// by its title bar on every start.
#include <QPoint>
#include <QRect>

namespace Zun {

// normalClient: the client rectangle of the unmaximised window; clientOffset: where the
// client area starts inside the frame (title bar height, border width).
inline QRect storedWindowRect(const QRect& normalClient, const QPoint& clientOffset)
{
    return QRect(normalClient.topLeft() - clientOffset, normalClient.size());
}

} // namespace Zun
