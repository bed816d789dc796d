# Authenticode signing for scripts/check-windows: a throwaway code-signing certificate for the
# run, and the checks of the signatures made with it (scripts/sign-windows signs).
# shellcheck shell=bash

# Makes a self-signed code-signing certificate valid for two days in folder, as PKCS#12 with a
# password, and exports the variables scripts/sign-windows reads. No timestamp: the check has no
# network, and a release's time-stamping server is its own (docs/signing.md).
make_test_certificate() {
    local folder=$1
    rm -rf "$folder"
    mkdir -p "$folder"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vessik Lumbra test signing" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
        -keyout "$folder/key.pem" -out "$folder/certificate.pem" 2>/dev/null ||
        fail "making the test certificate"
    openssl pkcs12 -export -inkey "$folder/key.pem" -in "$folder/certificate.pem" \
        -out "$folder/test.p12" -passout pass:throwaway-test-password ||
        fail "making the test PKCS#12 file"
    rm -f "$folder/key.pem"
    export VL_SIGN_PKCS12=$folder/test.p12 VL_SIGN_PASSWORD=throwaway-test-password
    unset VL_SIGN_TIMESTAMP_URL
    signing_ca=$folder/certificate.pem
}

# Every file carries a signature that osslsigncode verifies against the test certificate.
check_signed() {
    local file out
    for file in "$@"; do
        out=$(osslsigncode verify -CAfile "$signing_ca" -in "$file" 2>&1) ||
            { echo "$out"; fail "the signature of $file does not verify"; }
        grep -q "^Signature verification: ok" <<<"$out" || { echo "$out"; fail "$file: no good signature"; }
        echo "  signed and verified: ${file##*/} ($(grep -m1 -o 'Message digest algorithm *: *[A-Z0-9]*' <<<"$out" | sed 's/.*: *//'))"
    done
}

# A copy of the file with one change fails verification: for a program a byte of its code, for
# an MSI a property changed with msibuild (a byte anywhere may break the file's structure).
check_alteration_fails() {
    local file=$1 copy
    copy=$WIN_DIR/altered-${file##*/}
    cp "$file" "$copy"
    case "$file" in
    *.msi) msibuild "$copy" -q "UPDATE \`Property\` SET \`Value\` = 'altered' WHERE \`Property\` = 'ARPCONTACT'" ||
        fail "altering $copy" ;;
    *) printf 'X' | dd of="$copy" bs=1 seek=4096 conv=notrunc status=none ;;
    esac
    if osslsigncode verify -CAfile "$signing_ca" -in "$copy" >"$copy.log" 2>&1; then
        fail "an altered ${file##*/} still verifies"
    fi
    echo "  altered ${file##*/}: verification fails ($(grep -m1 -o 'MISMATCH' "$copy.log" || echo failed))"
    rm -f "$copy"
}
