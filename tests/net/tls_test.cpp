// https keeps every certificate check: a server whose certificate no trusted authority
// signed is refused before any request reaches it.
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "net/download_fixture.h"

namespace miaohui::test {
namespace {

// Turns a C free function, given as a template argument, into a stateless unique_ptr deleter.
template <auto free_function>
struct Freer {
  template <typename T>
  void operator()(T* p) const { free_function(p); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using CertHandle = std::unique_ptr<X509, Freer<X509_free>>;
using ContextHandle = std::unique_ptr<SSL_CTX, Freer<SSL_CTX_free>>;
using SessionHandle = std::unique_ptr<SSL, Freer<SSL_free>>;
using BioHandle = std::unique_ptr<BIO, Freer<BIO_free>>;
using ExtensionHandle = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;

// A certificate for 127.0.0.1 that signs itself: valid in every respect but trust.
CertHandle self_signed_certificate(EVP_PKEY* key) {
  CertHandle cert(X509_new());
  // Version value 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from an hour ago until a day ahead, so small clock differences do not make it expired or
  // not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, and the certificate is signed with its own key below.
  X509_set_issuer_name(cert.get(), name);
  // The IP subject-alt-name matches the host in url(), and CA:TRUE lets the same certificate serve
  // as its own authority when a client is given it as a CA.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
    ExtensionHandle extension(X509V3_EXT_conf_nid(nullptr, nullptr, nid, value));
    X509_add_ext(cert.get(), extension.get(), -1);
  }
  if (X509_sign(cert.get(), key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");
  return cert;
}

// Serves "HTTP/1.0 200 OK" with the body "secret" over TLS, one connection at a time,
// counting the handshakes and requests that get through.
class TlsServer {
 public:
  // An EC P-256 key; the certificate is made in the body once the key exists.
  TlsServer() : key_(EVP_EC_gen("P-256")), context_(SSL_CTX_new(TLS_server_method())) {
    if (!key_ || !context_) throw std::runtime_error("cannot set up TLS");
    cert_ = self_signed_certificate(key_.get());
    SSL_CTX_use_certificate(context_.get(), cert_.get());
    SSL_CTX_use_PrivateKey(context_.get(), key_.get());
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(listener_.port()) + "/secret"; }
  std::string certificate_pem() const {
    BioHandle bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert_.get());
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
  }
  int handshakes() const { return handshakes_; }
  int requests() const { return requests_; }

 private:
  void serve(Connection& connection) {
    // Runs on the listener's thread for each connection it accepts.
    const int client = static_cast<int>(connection.socket());
    timeval limit{5, 0};  // a broken client must not hold the server
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SessionHandle session(SSL_new(context_.get()));
    SSL_set_fd(session.get(), client);
    // SSL_accept returns 1 only after a full handshake; a client that refuses the certificate
    // makes it fail, so handshakes_ stays 0.
    if (SSL_accept(session.get()) == 1) {
      ++handshakes_;
      std::string request;
      char chunk[1024];
      int got = 0;
      // Reads until the headers end, or until a read fails or hits the 5 s receive time-out.
      while (request.find("\r\n\r\n") == std::string::npos && (got = SSL_read(session.get(), chunk, sizeof chunk)) > 0) {
        request.append(chunk, static_cast<std::size_t>(got));
      }
      if (!request.empty()) ++requests_;
      const std::string reply = response_with_length("HTTP/1.0 200 OK", "secret");
      SSL_write(session.get(), reply.data(), static_cast<int>(reply.size()));
      SSL_shutdown(session.get());
    }
    // Empties this thread's OpenSSL error queue, so errors from a failed handshake do not show up
    // in later calls.
    ERR_clear_error();
  }

  KeyHandle key_;
  ContextHandle context_;
  CertHandle cert_;
  std::atomic<int> handshakes_{0};
  std::atomic<int> requests_{0};
  LoopbackListener listener_{[this](Connection& connection) { serve(connection); }};  // last: stops first
};

using TlsTest = DownloadTest;

TEST_F(TlsTest, UntrustedCertificateIsRefusedBeforeTheRequest) {
  TlsServer server;
  EXPECT_TRUE(http_download(server.url()).empty());
  // No request bytes arrived, so the client stopped at the certificate.
  EXPECT_EQ(server.requests(), 0);
  EXPECT_EQ(server.handshakes(), 0);

  // The same server answers a client that trusts its certificate, so the refusal above is
  // the certificate check and not a broken server.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // The easy handle is freed with curl_easy_cleanup through Freer.
  std::unique_ptr<CURL, Freer<curl_easy_cleanup>> easy(curl_easy_init());
  std::string pem = server.certificate_pem();
  // CURL_BLOB_COPY makes curl keep its own copy of the PEM.
  curl_blob trusted{pem.data(), pem.size(), CURL_BLOB_COPY};
  std::string body;
  // The unary + turns the captureless lambda into a plain function pointer, which curl's variadic
  // setopt needs.
  auto collect = +[](char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  };
  curl_easy_setopt(easy.get(), CURLOPT_URL, server.url().c_str());
  curl_easy_setopt(easy.get(), CURLOPT_CAINFO_BLOB, &trusted);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
  EXPECT_EQ(curl_easy_perform(easy.get()), CURLE_OK);
  EXPECT_EQ(body, "secret");
  EXPECT_EQ(server.requests(), 1);
  // The handle is released before curl_global_cleanup, which must come after the last easy handle.
  easy.reset();
  curl_global_cleanup();
}

}  // namespace
}  // namespace miaohui::test
