#!/usr/bin/env python3
"""Writes MONTHS department months of ROLES roles each into FOLDER, for the
overview benchmark of capacity_view (bench/view-year). The same arguments
always give the same bytes.

Usage: year_months.py FOLDER [MONTHS] [ROLES]

Month k (from January 2017 on) has one day shift per role, Monday to Friday,
needing one to three people of the role and one more if possible, and users
holding the role with 20 to 40 weekly hours; how many users varies by role
and month, so that the grid has gaps of every size and many months without
one.
"""

import json
import os
import random
import sys


def month(index, roles, rng):
    year, number = 2017 + index // 12, index % 12 + 1
    templates, users = [], []
    for role in range(1, roles + 1):
        need = 1 + role % 3
        templates.append({
            "zst_id": role, "zst_name": f"Day {role}", "zst_start_time": "07:00",
            "zst_end_time": "15:30", "zst_day_mask": 31, "zst_min_workers": need,
            "zst_max_workers": need + 1, "zst_priority": 1, "department_ids": [1],
            "zst_must_have_roles": [{"role_id": role, "count": need}],
            "zst_nice_to_have_roles": [{"role_id": role, "count": 1}],
        })
        for _ in range(need + rng.choice((-1, 0, 0, 1, 1, 2))):
            users.append({"user_id": len(users) + 1, "roles": [role],
                          "required_hours_per_week": rng.choice((20, 30, 38.5, 40))})
    return {"user_id": 1, "payload": {"department_id": 1, "year": year, "month": number,
                                      "shift_templates": templates, "users": users}}


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    months = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    roles = int(sys.argv[3]) if len(sys.argv) > 3 else 500
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(21)
    for k in range(months):
        with open(os.path.join(folder, "%03d.json" % k), "w", encoding="utf-8") as out:
            json.dump(month(k, roles, rng), out, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
