// HTTPS for the tests: a certificate authority made for one test with the openssl command,
// the server certificates it signs, and an HTTPS server (python3's ssl) on 127.0.0.1 that
// serves a folder with one of them. Nothing here is trusted by anything but what the test
// points at the CA's file.
#pragma once

#include <sys/types.h>

#include <string>

namespace support
{

class CTestCa
{
public:
    // Makes, in folder: ca.pem (the authority), and key and certificate pairs server.key/.pem
    // (127.0.0.1, as an address and as a name, and localhost, signed by the authority),
    // wrong-name.key/.pem (only feeds.example.org, signed by it) and self-signed.key/.pem
    // (127.0.0.1, signed by itself).
    explicit CTestCa(const std::string& folder);

    bool Ok() const { return m_ok; }
    std::string CaFile() const { return m_folder + "/ca.pem"; }
    std::string Certificate(const std::string& name) const { return m_folder + "/" + name + ".pem"; }
    std::string Key(const std::string& name) const { return m_folder + "/" + name + ".key"; }
    // What the openssl commands said, for a failure message.
    const std::string& Output() const { return m_output; }

private:
    std::string m_folder;
    bool m_ok = false;
    std::string m_output;
};

// Serves the files of root over HTTPS with the certificate (see https_server.py); stopped
// when this goes.
class CHttpsServer
{
public:
    CHttpsServer(const std::string& root, const std::string& certificate, const std::string& key);
    ~CHttpsServer();
    CHttpsServer(const CHttpsServer&) = delete;
    CHttpsServer& operator=(const CHttpsServer&) = delete;

    // 0 when the server did not start.
    unsigned short Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
};

} // namespace support
