#!/usr/bin/env bash
# Signs Windows modules (the .scr, the DLLs, the installer) in place with Authenticode, using
# osslsigncode and a code-signing certificate with its private key in a PKCS#12 file.
#
#   VOTESCAPE_SIGN_PFX=cert.pfx VOTESCAPE_SIGN_PASSWORD=... scripts/sign-windows.sh FILE...
#
# VOTESCAPE_SIGN_PFX       the certificate and key (.pfx / .p12)
# VOTESCAPE_SIGN_PASSWORD  its password; read from the environment only, and handed to
#                          osslsigncode through a pipe, so it is on no command line (where
#                          any user's ps could read it) and in no log
# VOTESCAPE_SIGN_TIMESTAMP an RFC 3161 time-stamping server's URL (optional, but wanted for
#                          a release: the signature then stays valid after the certificate
#                          expires)
#
# Each file is signed with SHA-256, named "Votescape" with the maker's address, then
# verified; a file that does not verify fails the script. scripts/windows.sh calls this for
# every module and the installer when VOTESCAPE_SIGN_PFX is set.
set -euo pipefail

if [ -z "${VOTESCAPE_SIGN_PFX:-}" ] || [ ! -f "$VOTESCAPE_SIGN_PFX" ]; then
  echo "sign-windows: VOTESCAPE_SIGN_PFX must name the certificate's .pfx file" >&2
  exit 2
fi
if [ -z "${VOTESCAPE_SIGN_PASSWORD+set}" ]; then
  echo "sign-windows: VOTESCAPE_SIGN_PASSWORD is not set" >&2
  exit 2
fi
[ $# -gt 0 ] || { echo "usage: sign-windows.sh FILE..." >&2; exit 2; }

timestamp=()
[ -n "${VOTESCAPE_SIGN_TIMESTAMP:-}" ] && timestamp=(-ts "$VOTESCAPE_SIGN_TIMESTAMP")

# The roots a verifier trusts: the system's, and the certificates in the .pfx (a test
# certificate is its own root; a release certificate's chain ends in one of the system's).
# openssl reads the password from the environment itself (env:), not from its arguments.
chain=$(mktemp)
trap 'rm -f "$chain"' EXIT
cat /etc/ssl/certs/ca-certificates.crt >"$chain" 2>/dev/null || true
if ! openssl pkcs12 -in "$VOTESCAPE_SIGN_PFX" -nokeys -passin env:VOTESCAPE_SIGN_PASSWORD >>"$chain" 2>/dev/null &&
   ! openssl pkcs12 -legacy -in "$VOTESCAPE_SIGN_PFX" -nokeys -passin env:VOTESCAPE_SIGN_PASSWORD >>"$chain" 2>/dev/null; then
  echo "sign-windows: cannot open $VOTESCAPE_SIGN_PFX (wrong password, or not a PKCS#12 file)" >&2
  exit 1
fi

for file in "$@"; do
  signed="$file.signed"
  rm -f "$signed"
  # printf is a shell builtin: the password reaches the pipe without a process of its own.
  if ! osslsigncode sign -pkcs12 "$VOTESCAPE_SIGN_PFX" -readpass <(printf '%s' "$VOTESCAPE_SIGN_PASSWORD") \
      -h sha256 -n "Votescape" -i "https://votescape.quillmere.net/" "${timestamp[@]}" \
      -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    echo "sign-windows: could not sign $file:" >&2
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    exit 1
  fi
  rm -f "$signed.log"
  mv "$signed" "$file"
  if ! osslsigncode verify -CAfile "$chain" -in "$file" >"$file.verify.log" 2>&1; then
    echo "sign-windows: $file does not verify after signing:" >&2
    cat "$file.verify.log" >&2
    rm -f "$file.verify.log"
    exit 1
  fi
  rm -f "$file.verify.log"
  echo "signed: $file"
done
