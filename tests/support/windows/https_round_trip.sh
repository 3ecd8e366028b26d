#!/usr/bin/env bash
# One https round trip under Wine: the curl.exe the tests use (Schannel) fetches from a local https
# server whose certificate it trusts through --cacert alone, without -k; a certificate it was not told
# to trust is refused.
#   https_round_trip.sh <wine-run.sh> <wine prefix> <curl.exe> <work folder>
# Schannel's curl takes a CA file only from --cacert (it ignores CURL_CA_BUNDLE), and checks the host
# against the certificate's DNS names only: the certificate names "localhost", not 127.0.0.1.
set -euo pipefail

wine_run="$1"
prefix="$2"
curl_exe="$3"
work="$4"

rm -rf "$work"
mkdir -p "$work"
server=""
cleanup() {
    if [[ -n "$server" ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
}
trap cleanup EXIT

make_certificate() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc -days 2 -subj /CN=localhost \
        -addext subjectAltName=DNS:localhost -keyout "$work/$1-key.pem" -out "$work/$1.pem" 2>/dev/null
}
make_certificate trusted
make_certificate stranger

# A loopback https server that answers every GET with a fixed body, on a free port that it prints.
python3 - "$work/trusted.pem" "$work/trusted-key.pem" >"$work/port" 2>"$work/server.log" <<'PYTHON' &
import http.server, ssl, sys

class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"round_trip":"https"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
PYTHON
server=$!
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    sleep 0.1
done
port="$(cat "$work/port")"
url="https://localhost:$port/"

status=0
answer="$(bash "$wine_run" "$prefix" "$curl_exe" -sS --cacert "Z:$work/trusted.pem" "$url")" || status=$?
if [[ $status -ne 0 || "$answer" != '{"round_trip":"https"}' ]]; then
    echo "FAIL: trusting the test certificate: exit $status, answer: $answer"
    exit 1
fi
echo "ok: https answer through the trusted test certificate"

status=0
refusal="$(bash "$wine_run" "$prefix" "$curl_exe" -sS --cacert "Z:$work/stranger.pem" "$url")" || status=$?
if [[ $status -ne 60 ]]; then
    echo "FAIL: a certificate signed by no trusted CA was not refused (exit $status): $refusal"
    exit 1
fi
echo "ok: a certificate the CA file does not vouch for is refused: ${refusal%%$'\n'*}"
