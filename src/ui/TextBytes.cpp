#include "ui/TextBytes.h"

#include <QFile>
#include <QStringDecoder>

namespace ui {

namespace {

// The text with each lone surrogate replaced by U+FFFD. The toolkit's own
// UTF-8 encoder writes "?" for one. A text without any is not copied.
QString wellFormed(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar unit = result.at(i);
        if (unit.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

}  // namespace

std::string toBytes(const QString& text)
{
    const QByteArray utf8 = wellFormed(text).toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

QString fromBytes(std::string_view bytes)
{
    // The toolkit's plain conversion drops a byte order mark at the start.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::filesystem::path toFilePath(const QString& fileName)
{
    const QByteArray encoded = QFile::encodeName(fileName);
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace ui
