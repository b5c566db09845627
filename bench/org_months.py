#!/usr/bin/env python3
"""Writes a tree of DEPARTMENTS folders of MONTHS department months each
into FOLDER (FOLDER/dept-0001/2024-01.json, ...), for the organisation
benchmark of capacity_view (bench/view-organisation). The same arguments
always give the same bytes.

Usage: org_months.py FOLDER [DEPARTMENTS] [MONTHS] [ROLES]

Every department uses the same role ids 1 to ROLES (20 by default), as real
departments do, so no figure may add them up across departments. Each role
has a day shift Monday to Friday needing one to three people and one more
if possible; users hold one role with 20 to 40 weekly hours, a few more or
fewer than the shifts need, so that the grid has gaps of every size.
"""

import json
import os
import random
import sys


def month(department, index, roles, rng):
    year, number = 2024 + index // 12, index % 12 + 1
    templates, users = [], []
    for role in range(1, roles + 1):
        need = 1 + (role + department) % 3
        templates.append({
            "zst_id": role, "zst_name": f"Day {role}", "zst_start_time": "07:00",
            "zst_end_time": "15:30", "zst_day_mask": 31, "zst_min_workers": need,
            "zst_max_workers": need + 1,
            "zst_must_have_roles": [{"role_id": role, "count": need}],
            "zst_nice_to_have_roles": [{"role_id": role, "count": 1}],
        })
        for _ in range(need + rng.choice((-1, 0, 0, 1, 1, 2))):
            users.append({"user_id": len(users) + 1, "roles": [role],
                          "required_hours_per_week": rng.choice((20, 30, 38.5, 40))})
    return {"user_id": 1, "payload": {"department_id": department, "year": year,
                                      "month": number, "shift_templates": templates,
                                      "users": users}}


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    departments = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    months = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    roles = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    rng = random.Random(27)
    for d in range(1, departments + 1):
        dept = os.path.join(folder, "dept-%04d" % d)
        os.makedirs(dept, exist_ok=True)
        for k in range(months):
            doc = month(d, k, roles, rng)
            name = "%04d-%02d.json" % (doc["payload"]["year"], doc["payload"]["month"])
            with open(os.path.join(dept, name), "w", encoding="utf-8") as out:
                json.dump(doc, out, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
