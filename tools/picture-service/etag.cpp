/*
 * Turns a body's bytes into a quoted tag by hashing them with SHA-1 and keeping part of the
 * digest.
 */
#include "etag.h"

#include <QCryptographicHash>

namespace miaohui {

std::string strong_etag(std::string_view body) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(body.data(), static_cast<qsizetype>(body.size())), QCryptographicHash::Sha1);
  // The 20-byte SHA-1 digest cut to 16 bytes gives 32 lowercase hex digits, or 34 characters with
  // the quotes.
  return "\"" + digest.left(16).toHex().toStdString() + "\"";
}

}  // namespace miaohui
