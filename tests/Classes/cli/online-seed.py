#!/usr/bin/env python3
"""Seeds the game server through its own requests, signed as the client
signs them (the SHA-1 of the values, the request's time and nonce, then the
shared secret), with the session of the account's sign-in.

Usage: online-seed.py HOST_ROOT SECRET STEP...
Steps:
  account:NAME[:HARDWARE_ID_FILE]   sign NAME in (the server makes the account
                                    on its first sign-in) from the device in
                                    that file, or from a device of its own
  address:NAME:ADDRESS              NAME (signed in by an earlier step)
                                    registers ADDRESS as their profile does:
                                    the digest of its lower-case form
  waiting:A:B                       A makes a game against B and plays its
                                    first move: the game waits for B
  finished:A:B                      A makes a game against B and ends it with
                                    its first move: finished for A, B won
  fresh:A:B                         A makes a game against B with no move yet:
                                    A's first move is due
  resigned:A:B                      A makes a game against B and resigns it
                                    before any move: B won, B to confirm
Prints "game KIND ID" for each game made."""
import hashlib
import secrets
import sys
import time
import urllib.parse
import urllib.request


def sha1(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


class Seeder:
    def __init__(self, root, secret):
        self.root = root if root.endswith("/") else root + "/"
        self.secret = secret
        self.players = {}  # name -> (id, device hash)
        self.sessions = {}  # name -> session token

    def sign(self, *values):
        """The values that the signature covers; post() proves and signs."""
        return values

    def post(self, path, fields):
        account = dict(fields).get("acct")
        proven = []
        for name, value in fields:
            if name == "sig":
                when, nonce = str(int(time.time())), secrets.token_hex(16)
                proven += [("when", when), ("nonce", nonce)]
                if account in self.sessions:
                    proven.append(("sess", self.sessions[account]))
                value = sha1("".join(value) + when + nonce + self.secret)
            proven.append((name, value))
        body = urllib.parse.urlencode([("ver", "1")] + proven).encode("ascii")
        request = urllib.request.Request(self.root + path, body,
                                         {"Content-Type": "application/x-www-form-urlencoded"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            text = reply.read().decode("utf-8")
        if not text.startswith("1"):
            sys.exit("%s refused: %r" % (path, text))
        return text

    def account(self, name, hardware_file=None):
        hardware = open(hardware_file).read().strip() if hardware_file else sha1("seed device " + name)
        device = sha1(hardware)
        reply = self.post("signin", [("app", "seed"), ("acct", name), ("dev", device),
                                     ("sig", self.sign(name, device))])
        lines = reply.split("\n")
        self.players[name] = (int(lines[1]), device)
        self.sessions[name] = lines[3]

    def address(self, name, address):
        own, device = self.players[name]
        digest = sha1(address.strip().lower())
        self.post("match/address/own", [("acct", name), ("ahash", digest), ("dev", device), ("pid", str(own)),
                                        ("sig", self.sign(str(own), name, device, digest))])

    def game(self, a, b, ended, moved=True):
        (own, device), (opponent, _) = self.players[a], self.players[b]
        reply = self.post("game/create", [("opp", str(opponent)), ("pid", str(own)), ("acct", a), ("dev", device),
                                          ("ctr", "0"),
                                          ("rcount", "18"), ("rvalue", "0"), ("gtext", ""), ("fresh", "1"),
                                          ("sig", self.sign(str(own), str(opponent)))])
        game = reply.split("~ng")[1].split("|")[0].strip()
        if not moved:
            return game
        fields = [("acct", a), ("dev", device), ("gid", game), ("pid", str(own)), ("ctr", "1"),
                  ("rcount", "19"), ("rvalue", "1.5"), ("state", ""), ("gtext", "")]
        if ended:
            fields += [("endopp", str(opponent)), ("ended", "1")]
        fields.append(("sig", self.sign(a, device, game, "1")))
        self.post("game/turn", fields)
        return game

    def resign(self, name, game):
        own, device = self.players[name]
        hardware = sha1("seed hardware " + name)
        self.post("game/end", [("acct", name), ("hwid", hardware), ("dev", device), ("pid", str(own)),
                               ("gid", game), ("sig", self.sign(name, device, "game/end", game))])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    seeder = Seeder(sys.argv[1], sys.argv[2])
    for step in sys.argv[3:]:
        parts = step.split(":")
        if parts[0] == "account":
            seeder.account(parts[1], parts[2] if len(parts) > 2 else None)
        elif parts[0] == "address":
            seeder.address(parts[1], ":".join(parts[2:]))
        elif parts[0] in ("waiting", "finished"):
            print("game %s %s" % (parts[0], seeder.game(parts[1], parts[2], parts[0] == "finished")))
        elif parts[0] == "fresh":
            print("game fresh %s" % seeder.game(parts[1], parts[2], False, moved=False))
        elif parts[0] == "resigned":
            game = seeder.game(parts[1], parts[2], False, moved=False)
            seeder.resign(parts[1], game)
            print("game resigned %s" % game)
        else:
            sys.exit("unknown step " + step)


if __name__ == "__main__":
    main()
