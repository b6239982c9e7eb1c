#pragma once

// A small HTTPS server for tests: 127.0.0.1 on a port the kernel picks, a
// key and a self-signed certificate for "127.0.0.1" made fresh in memory
// (nothing on disk), one connection at a time on its own thread. A client
// that completes the handshake gets one fixed "200 OK" reply. It counts the
// handshakes begun and completed, so a test can tell a refused certificate
// from a connection that never reached the server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace Mirel
{

class TlsTestServer
{
public:
    TlsTestServer()
    {
        m_Context = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = MakeSelfSigned(key);
        if (m_Context == nullptr || key == nullptr || certificate == nullptr ||
            SSL_CTX_use_certificate(m_Context, certificate) != 1 || SSL_CTX_use_PrivateKey(m_Context, key) != 1)
        {
            std::abort();
        }
        // Kept in PEM for a client that is to trust it.
        BIO* pem = BIO_new(BIO_s_mem());
        if (pem != nullptr && PEM_write_bio_X509(pem, certificate) == 1)
        {
            char* text = nullptr;
            const long length = BIO_get_mem_data(pem, &text);
            m_CertificatePEM.assign(text, size_t(length));
        }
        BIO_free(pem);
        X509_free(certificate);
        EVP_PKEY_free(key);

        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            std::abort();
        }
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~TlsTestServer()
    {
        m_Stopping = true;
        m_Thread.join();
        close(m_Listener);
        SSL_CTX_free(m_Context);
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_Port) + path; }
    int HandshakesBegun() const { return m_Begun; }
    int HandshakesCompleted() const { return m_Completed; }
    // The server's certificate, for a certificate-authority file.
    const std::string& CertificatePEM() const { return m_CertificatePEM; }

    // A self-signed certificate for "127.0.0.1" (name and address) over the
    // key; null on failure. The caller frees it.
    static X509* MakeSelfSigned(EVP_PKEY* key)
    {
        if (key == nullptr)
            return nullptr;
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        // The name matches the host, so only the missing trust can refuse it.
        X509V3_CTX extensionContext;
        X509V3_set_ctx_nodb(&extensionContext);
        X509V3_set_ctx(&extensionContext, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* altName = X509V3_EXT_conf_nid(nullptr, &extensionContext, NID_subject_alt_name, "IP:127.0.0.1");
        if (altName == nullptr || X509_add_ext(certificate, altName, -1) != 1 ||
            X509_sign(certificate, key, EVP_sha256()) == 0)
        {
            X509_EXTENSION_free(altName);
            X509_free(certificate);
            return nullptr;
        }
        X509_EXTENSION_free(altName);
        return certificate;
    }

private:
    void Serve()
    {
        while (!m_Stopping)
        {
            pollfd waiting = {m_Listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            // A refusing client closes at once; a silent one must not hold
            // the server past its end.
            timeval timeout = {5, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            SSL* ssl = SSL_new(m_Context);
            SSL_set_fd(ssl, connection);
            ++m_Begun;
            if (SSL_accept(ssl) == 1)
            {
                ++m_Completed;
                char request[4096];
                SSL_read(ssl, request, sizeof(request));
                static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                SSL_write(ssl, kReply, int(sizeof(kReply) - 1));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            close(connection);
        }
    }

    SSL_CTX* m_Context = nullptr;
    std::string m_CertificatePEM;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Begun{0};
    std::atomic<int> m_Completed{0};
    std::thread m_Thread;
};

} // namespace Mirel
