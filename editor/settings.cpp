/*
 * Each call makes a new QSettings that the caller owns.
 */
#include "settings.h"

#include "aboutinfo.h"

std::unique_ptr<QSettings> EditorSettings() {
    return std::make_unique<QSettings>(QString::fromUtf8(KorrabinId), QStringLiteral("Mosvane"));
}
