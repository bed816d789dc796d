#include "bytetext.h"

namespace rt {

QString nativeFileName(const QString& path)
{
    return holdsEscapes(path) ? QString::fromLocal8Bit(toBytes(path)) : path;
}

}  // namespace rt
