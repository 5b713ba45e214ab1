#include "ui/TextBytes.h"

#include <QFile>

namespace ui {

std::string ToBytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

QString FromBytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::filesystem::path ToFilePath(const QString& fileName)
{
    const QByteArray encoded = QFile::encodeName(fileName);
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace ui
