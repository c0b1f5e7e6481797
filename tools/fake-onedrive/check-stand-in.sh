#!/bin/sh
# The stand-in program as a user starts it: it prints the settings, its
# authorize address answers through open-signin with the redirect link to
# the application, the code goes against the PKCE verifier only (a wrong
# one is refused), the token reaches the drive, files land in its folder
# with the modification time they were sent with, and "quit" ends it.
#
#   check-stand-in.sh PROGRAM OPEN-SIGNIN
set -eu
program=${1:?usage: check-stand-in.sh PROGRAM OPEN-SIGNIN}
opener=${2:?usage: check-stand-in.sh PROGRAM OPEN-SIGNIN}
work=$(mktemp -d)
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "--- stand-in output:" >&2
  cat "$work/out" >&2 || true
  exit 1
}

mkfifo "$work/in"
"$program" --folder "$work/drive" --token-lifetime 60 <"$work/in" >"$work/out" 2>&1 &
pid=$!
exec 3>"$work/in"

for _ in $(seq 1 100); do
  grep -q '^  microsoftAuthority = ' "$work/out" 2>/dev/null && break
  sleep 0.1
done
authority=$(sed -n 's/^  microsoftAuthority = //p' "$work/out")
graph=$(sed -n 's/^  graphBaseURL       = //p' "$work/out")
[ -n "$authority" ] || fail "no authority printed"
[ -n "$graph" ] || fail "no Graph address printed"
grep -q '"microsoftClientID": {"t": "string", "v": "fake-onedrive"}' "$work/out" || fail "no defaults entry printed"

# PKCE: verifier and its S256 challenge, base64url without padding.
verifier=$(head -c 48 /dev/urandom | base64 | tr '+/' '-_' | tr -d '=\n')
challenge=$(printf '%s' "$verifier" | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d '=\n')
redirect='brevlin%3A%2F%2Foauth'
url="$authority/authorize?client_id=fake-onedrive&response_type=code&redirect_uri=$redirect&scope=Files.ReadWrite&state=zustand-1&code_challenge=$challenge&code_challenge_method=S256"

link=$(QUORVEL=echo "$opener" "$url") || fail "open-signin failed"
case "$link" in
  brevlin://oauth\?code=*\&state=zustand-1) ;;
  *) fail "unexpected link: $link" ;;
esac
code=$(printf '%s' "$link" | sed 's/^.*code=\([^&]*\).*$/\1/')

token() {
  curl --silent --show-error --max-time 10 --output "$work/token" --write-out '%{http_code}' \
    --data-urlencode grant_type=authorization_code --data-urlencode "code=$1" \
    --data-urlencode client_id=fake-onedrive --data-urlencode redirect_uri=brevlin://oauth \
    --data-urlencode "code_verifier=$2" --data-urlencode scope=Files.ReadWrite "$authority/token"
}
# A wrong verifier is refused, and the code is used up by it.
[ "$(token "$code" "not-the-verifier-$verifier")" = 400 ] || fail "a wrong verifier was accepted"
link=$(QUORVEL=echo "$opener" "$url") || fail "second open-signin failed"
code=$(printf '%s' "$link" | sed 's/^.*code=\([^&]*\).*$/\1/')
[ "$(token "$code" "$verifier")" = 200 ] || fail "the right verifier was refused: $(cat "$work/token")"
access=$(sed 's/^.*"access_token":"\([^"]*\)".*$/\1/' "$work/token")
[ -n "$access" ] || fail "no access token"

status=$(curl --silent --max-time 10 --output /dev/null --write-out '%{http_code}' \
  -H "Authorization: Bearer $access" "$graph/me/drive")
[ "$status" = 200 ] || fail "the drive refused the issued token ($status)"
status=$(curl --silent --max-time 10 --output /dev/null --write-out '%{http_code}' \
  -H "Authorization: Bearer made-up" "$graph/me/drive")
[ "$status" = 401 ] || fail "the drive took a made-up token ($status)"

# A file put into the drive lands in the folder.
status=$(curl --silent --max-time 10 --output /dev/null --write-out '%{http_code}' -X PUT \
  -H "Authorization: Bearer $access" -H 'Content-Type: application/octet-stream' --data-binary 'Inhalt' \
  "$graph/me/drive/root:/Bibliothek/a.txt:/content?@microsoft.graph.conflictBehavior=fail")
[ "$status" = 201 ] || fail "the upload was answered $status"
for _ in $(seq 1 50); do
  [ -f "$work/drive/Bibliothek/a.txt" ] && break
  sleep 0.1
done
[ "$(cat "$work/drive/Bibliothek/a.txt" 2>/dev/null)" = Inhalt ] || fail "the file did not reach the folder"

# A file sent through an upload session with its modification time keeps
# it: the drive reports it, "files" lists it, the mirrored file carries it.
status=$(curl --silent --max-time 10 --output "$work/session" --write-out '%{http_code}' -X POST \
  -H "Authorization: Bearer $access" -H 'Content-Type: application/json' \
  --data '{"item":{"@microsoft.graph.conflictBehavior":"fail","fileSystemInfo":{"lastModifiedDateTime":"2024-03-09T07:41:12Z"}}}' \
  "$graph/me/drive/root:/Bibliothek/b.txt:/createUploadSession")
[ "$status" = 200 ] || fail "the upload session was answered $status"
upload=$(sed 's/^.*"uploadUrl":"\([^"]*\)".*$/\1/' "$work/session")
status=$(curl --silent --max-time 10 --output "$work/item" --write-out '%{http_code}' -X PUT \
  -H 'Content-Type: application/octet-stream' -H 'Content-Range: bytes 0-5/6' --data-binary 'Karte!' "$upload")
[ "$status" = 201 ] || fail "the session's chunk was answered $status"
grep -q '"fileSystemInfo":{"lastModifiedDateTime":"2024-03-09T07:41:12Z"}' "$work/item" \
  || fail "the item does not report its modification time: $(cat "$work/item")"
expected=$(date -u -d 2024-03-09T07:41:12Z +%s)
for _ in $(seq 1 50); do
  [ "$(stat -c %Y "$work/drive/Bibliothek/b.txt" 2>/dev/null)" = "$expected" ] && break
  sleep 0.1
done
[ "$(stat -c %Y "$work/drive/Bibliothek/b.txt" 2>/dev/null)" = "$expected" ] \
  || fail "the mirrored file lacks the modification time"
echo files >&3
tab=$(printf '\t')
for _ in $(seq 1 50); do
  grep -q "^Bibliothek/b.txt${tab}6${tab}.*${tab}2024-03-09T07:41:12Z\$" "$work/out" && break
  sleep 0.1
done
grep -q "^Bibliothek/b.txt${tab}6${tab}.*${tab}2024-03-09T07:41:12Z\$" "$work/out" \
  || fail "files does not list the modification time"

echo quit >&3
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "quit did not end the stand-in"
wait "$pid" || fail "the stand-in ended with a failure"
pid=
echo "stand-in checked"
