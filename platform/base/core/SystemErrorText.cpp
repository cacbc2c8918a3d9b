/*
 * Turns an error number into a Portuguese reason by looking it up in a fixed table, with the
 * system's own text as the fallback. The std::error_code overload only decides whether the value
 * is an errno number: if so it goes through the same table, otherwise the error's category
 * supplies the text.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "PlatformMessages.h"

namespace {

// The search takes the first match, so a number listed twice would only ever show its first text.
constexpr std::pair<int, const char*> kTexts[] = {
    {EPERM, "operação não permitida"},
    {ENOENT, "arquivo ou pasta inexistente"},
    {EIO, "erro de entrada e saída no disco"},
    {EACCES, "permissão negada"},
    {EBUSY, "recurso ocupado"},
    {EEXIST, "o arquivo já existe"},
    {EXDEV, "os dois caminhos estão em sistemas de arquivos diferentes"},
    {ENOTDIR, "uma parte do caminho não é uma pasta"},
    {EISDIR, "é uma pasta"},
    {EINVAL, "argumento inválido"},
    {ENFILE, "arquivos abertos demais no sistema"},
    {EMFILE, "arquivos abertos demais neste processo (veja o limite de descritores, ulimit -n)"},
    {EFBIG, "arquivo grande demais"},
    {ENOSPC, "não há espaço no disco"},
    {EROFS, "o sistema de arquivos é somente leitura"},
    {ENAMETOOLONG, "nome de arquivo longo demais"},
    {ENOTEMPTY, "a pasta não está vazia"},
    {ELOOP, "links simbólicos demais no caminho"},
    {EDQUOT, "a cota de disco foi excedida"},
    {ENOMEM, "não há memória suficiente"},
    {EPIPE, "a outra ponta fechou a conexão"},
    {EADDRINUSE, "o endereço já está em uso (outro programa escuta nessa porta?)"},
    {EADDRNOTAVAIL, "o endereço não é desta máquina"},
    {EAFNOSUPPORT, "família de endereços não suportada (IPv6 desligado?)"},
    {ENETDOWN, "a rede está desligada"},
    {ENETUNREACH, "a rede não pode ser alcançada"},
    {ECONNABORTED, "a conexão foi abortada"},
    {ECONNRESET, "a conexão foi encerrada pela outra ponta"},
    {ECONNREFUSED, "a conexão foi recusada (o servidor está no ar, nessa porta?)"},
    {EHOSTUNREACH, "a máquina não pode ser alcançada"},
    {ETIMEDOUT, "o tempo de espera se esgotou"},
    {EAGAIN, "recurso temporariamente indisponível"},
};

}  // namespace

std::string SystemErrorText(int error) {
    // A number that is not listed, 0 included, leaves the loop without a match.
    for (const auto& [number, text] : kTexts)
        if (number == error) return text;
    return Message<TPlatformText::SystemErrorOther>(std::strerror(error), std::to_string(error));
}

std::string SystemErrorText(const std::error_code& error) {
    // Categories compare by identity. Both of these carry errno numbers on a POSIX system, so one
    // table serves them.
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return SystemErrorText(error.value());
    // A number of another category means something else: its 2 must not read as ENOENT's missing
    // file.
    return error.message();
}
