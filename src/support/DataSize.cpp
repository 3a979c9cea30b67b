/*
 * Divides by powers of 1024: 1572864 bytes reads "1.5 MB" in English.
 */
#include "support/DataSize.h"

QString DataSize::text(qint64 bytes, const QLocale &locale)
{
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
