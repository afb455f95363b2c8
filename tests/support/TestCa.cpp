/*
 * Makes throwaway certificates with a shell script and serves a folder over HTTPS from a python3
 * child process. The certificate files must exist before a server is started with them. The server
 * reports its port through a file in the served folder, and the constructor waits for that file.
 */
#include "tests/support/TestCa.h"

#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace support
{
namespace
{

// Makes text a single shell word: a quote inside closes the string, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

} // namespace

CTestCa::CTestCa(const std::string& folder) : m_folder(folder)
{
    const std::string f = Quoted(folder);
    // The server's address is named twice: as an address, which is what libcurl compares an
    // address with, and as a DNS name, the only form Wine's crypt32 compares a server name
    // with (its SSL policy skips IP address entries and fails an address-only certificate
    // with CERT_E_CN_NO_MATCH, WinINet error 12038).
    WriteFile(folder + "/server.ext", "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\n"
                                      "basicConstraints=CA:FALSE\n"
                                      "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    WriteFile(folder + "/wrong-name.ext", "subjectAltName=DNS:feeds.example.org\nbasicConstraints=CA:FALSE\n"
                                          "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // Because of set -e the script stops at the first failing command, so the final "made" appears
    // only when every step succeeded.
    std::string commands =
        "set -e; cd " + f + "\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3 -subj '/CN=Votescape Test CA' "
        "-addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign'\n"
        "for name in server wrong-name; do\n"
        "  openssl req -newkey rsa:2048 -nodes -keyout $name.key -out $name.csr -subj \"/CN=$name\"\n"
        "  openssl x509 -req -in $name.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $name.pem -days 2 "
        "-extfile $name.ext\n"
        "done\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout self-signed.key -out self-signed.pem -days 2 "
        "-subj '/CN=127.0.0.1' -addext 'subjectAltName=IP:127.0.0.1'\n"
        "echo made\n";
    // Quoted as a whole so that the shell of popen passes $name on unexpanded to the inner sh,
    // where the loop sets it.
    m_output = RunAndCapture("sh -c " + Quoted(commands) + " 2>&1");
    m_ok = m_output.find("made\n") != std::string::npos;
}

CHttpsServer::CHttpsServer(const std::string& root, const std::string& certificate, const std::string& key)
{
    std::string portFile = root + "/.https-port";
    // A port file left by an earlier server in this folder would otherwise be read as the new
    // one's port.
    std::remove(portFile.c_str());
    m_pid = fork();
    if (m_pid == 0)
    {
        execlp("python3", "python3", VOTESCAPE_HTTPS_SERVER_SCRIPT, "--root", root.c_str(), "--cert",
               certificate.c_str(), "--key", key.c_str(), "--port-file", portFile.c_str(), (char*)nullptr);
        // Reached only if execlp failed. _exit ends the forked copy without running the test
        // program's exit handlers or flushing its buffered output a second time.
        _exit(127);
    }
    if (m_pid < 0)
        return;
    // Up to 300 tries 50 ms apart, about 15 seconds; after that the port stays 0.
    for (int i = 0; i < 300 && m_port == 0; ++i)
    {
        std::string port = ReadFile(portFile);
        if (!port.empty())
            m_port = (unsigned short)std::atoi(port.c_str());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

CHttpsServer::~CHttpsServer()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        // Collects the ended server so that no zombie remains.
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace support
