#include "statusline.h"

#include <QStringList>

#include "kinds.h"
#include "language.h"

QString TStatusLine::Text(const TAttrTiles& tiles, const std::function<std::uint8_t(int n)>& shownFlags,
                          const std::vector<int>& selection, int zoom) {
    // Two lines, so that the counts fit the window at its designed width in every language: the tiles, the
    // selection and the zoom, then each flag's count.
    QStringList parts, flagParts;
    const int count = tiles.Count();
    parts << tr("%n 張圖片", nullptr, count);
    const TKindInfo& kind = tiles.Kind();
    int flagCounts[FlagCount] = {};
    for (int n = 0; n < count; ++n) {
        const std::uint8_t flags = shownFlags(n);
        for (int i = 0; i < FlagCount; ++i)
            if (flags & kind.Flags[i].Bit) ++flagCounts[i];
    }
    for (int i = 0; i < FlagCount; ++i)
        flagParts << tr("%1: %2").arg(CoreText("TileKinds", kind.Flags[i].Caption)).arg(flagCounts[i]);
    // Cells past the tiles are never selected but the current empty cell of a set without tiles.
    if (!selection.empty() && selection.back() < count) {
        const int first = selection.front(), last = selection.back();
        if (selection.size() == 1)
            parts << tr("選取: 編號 %1").arg(first);
        else if (last - first + 1 == int(selection.size()))
            parts << tr("選取: 編號 %1 - %2 (%n 張)", nullptr, int(selection.size())).arg(first).arg(last);
        else
            parts << tr("選取: %n 張圖片", nullptr, int(selection.size()));
    }
    parts << tr("縮放: %1%").arg(zoom * 100);
    const QString gap = QStringLiteral("    ");
    return parts.join(gap) + QLatin1Char('\n') + flagParts.join(gap);
}
