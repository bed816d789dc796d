#include "bytetext.h"

namespace rt {

QByteArray nativeFileName(const QString& path) { return toBytes(path); }

}  // namespace rt
