#!/usr/bin/env python3
"""A loopback proxy in front of a PostgreSQL server that loses one save, as a network that
breaks while a statement is under way.

    losing_pg_proxy.py UPSTREAM_PORT CERT KEY CAFILE MARKER answer|request

The first statement whose text holds MARKER (case ignored) is lost once: "answer" forwards it,
lets the server run and commit it, swallows the server's answer and closes the client's
connection; "request" swallows the statement itself and closes. Every other statement, and
everything after that one loss, passes through. TLS ends at the proxy, with the server's own
certificate (made for 127.0.0.1), and begins again towards the server, so that the proxy reads
the protocol. Prints its port, then "lost" once it has lost the statement; serves until its
input closes."""
import select
import socket
import ssl
import struct
import sys
import threading

TLS_REQUEST = 80877103
GSS_REQUEST = 80877104

upstream_port = int(sys.argv[1])
cert, key, cafile = sys.argv[2], sys.argv[3], sys.argv[4]
marker = sys.argv[5].lower().encode()
mode = sys.argv[6]
lost = threading.Event()
lock = threading.Lock()
armed_once = [False]


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_startup(conn):
    length = struct.unpack("!I", read_exactly(conn, 4))[0]
    return struct.pack("!I", length) + read_exactly(conn, length - 4)


def messages(buffer):
    """Whole messages (type, bytes) from the front of buffer, and the rest."""
    out = []
    while len(buffer) >= 5:
        length = struct.unpack("!I", buffer[1:5])[0]
        if len(buffer) < 1 + length:
            break
        out.append((buffer[0:1], buffer[:1 + length]))
        buffer = buffer[1 + length:]
    return out, buffer


def send(conn, data):
    conn.setblocking(True)
    conn.sendall(data)
    conn.setblocking(False)


def receive(conn):
    try:
        data = conn.recv(65536)
    except (ssl.SSLWantReadError, BlockingIOError):
        return None
    if not data:
        raise EOFError
    return data


def serve(client, server_context, client_context):
    upstream = None
    try:
        client.settimeout(10)
        startup = read_startup(client)
        while True:
            code = struct.unpack("!I", startup[4:8])[0]
            if code == TLS_REQUEST:
                client.sendall(b"S")
                client = server_context.wrap_socket(client, server_side=True)
            elif code == GSS_REQUEST:
                client.sendall(b"N")
            else:
                break
            startup = read_startup(client)
        raw = socket.create_connection(("127.0.0.1", upstream_port), timeout=10)
        raw.sendall(struct.pack("!II", 8, TLS_REQUEST))
        if read_exactly(raw, 1) != b"S":
            raise EOFError
        upstream = client_context.wrap_socket(raw, server_hostname="127.0.0.1")
        upstream.sendall(startup)
        client.setblocking(False)
        upstream.setblocking(False)
        from_client, from_server = b"", b""
        armed = False     # the marked statement went to the server; its answer is to be lost
        swallowing = False
        while True:
            ready = [s for s in (client, upstream) if s.pending()]
            if not ready:
                ready, _, _ = select.select([client, upstream], [], [], 1.0)
            for sock in ready:
                data = receive(sock)
                if data is None:
                    continue
                if sock is client:
                    whole, from_client = messages(from_client + data)
                    for kind, message in whole:
                        if not armed and marker in message.lower():
                            with lock:
                                first = not armed_once[0]
                                armed_once[0] = True
                            if first and mode == "request":
                                lost.set()
                                print("lost", flush=True)
                                return
                            armed = first
                        send(upstream, message)
                else:
                    whole, from_server = messages(from_server + data)
                    for kind, message in whole:
                        if armed and kind == b"C":
                            swallowing = True
                        if swallowing:
                            # Ready for query: the statement's transaction has ended (committed).
                            if kind == b"Z":
                                lost.set()
                                print("lost", flush=True)
                                return
                            continue
                        send(client, message)
    except (EOFError, OSError, ssl.SSLError):
        pass
    finally:
        for sock in (client, upstream):
            if sock is not None:
                try:
                    sock.close()
                except OSError:
                    pass


def main():
    server_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server_context.load_cert_chain(cert, key)
    client_context = ssl.create_default_context(cafile=cafile)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn, server_context, client_context), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
